#pragma once
// What the code beside the main window (the Track menu, the tray, the
// watcher of the diary on disk) asks of the window. The diary itself they
// reach through OpenDiary; the window only shows.
#include <cstdint>
#include <vector>

class QWidget;

namespace zorvan {

class DiaryView {
  public:
    virtual ~DiaryView() = default;
    // The window messages and dialogs belong to.
    virtual QWidget* ViewWindow() = 0;
    // False, with the reason shown, when the diary may not be changed.
    virtual bool MayChange() = 0;
    // The running record was read anew: the selected day shows it.
    virtual void ShowRunning() = 0;
    // Records went into the days at these indexes: the day list shows them,
    // the last one selected.
    virtual void ShowPlaced(const std::vector<int32_t>& days) = 0;
    // Takes in what another writer saved, keeping the selected day (by date).
    virtual void FollowDisk() = 0;
};

} // namespace zorvan
