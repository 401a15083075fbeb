#pragma once
// zorvan-cli's standard output, every write checked: a script that keeps
// what a command prints (records as a backup, say) must learn when it was
// not written whole.
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace zorvan {

// A buffered stream buffer over a file descriptor that keeps the first
// failure: after it nothing more is written, and the stream goes bad.
class DescriptorOutput : public std::streambuf {
  public:
    explicit DescriptorOutput(int fd);
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // Writes what is buffered and closes the descriptor (where a file
    // system may report a failed write late); false with the reason in
    // error when a write or the close failed.
    bool Finish(std::string& error);

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool Drain();

    int fd_;
    int error_ = 0;
    bool finished_ = false;
    char buffer_[1 << 16];
};

// Writes all of data to fd, again after an interruption or a short write;
// returns 0, or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size);

// The diaries this run of a command saved. Its output may still fail after
// the save: the user must then learn that the diary was changed all the same,
// or they would run the command again.
void NoteSavedDiary(const std::string& path);
void ForgetSavedDiaries();
const std::vector<std::string>& SavedDiaries();

// Ends a run of zorvan-cli: writes out and closes its standard output. A
// failure is told on err and makes the status 1, since the command has not
// done its work, unless the status already tells of another failure; a
// diary saved before it is named as saved.
int FinishOutput(int status, DescriptorOutput& output, std::ostream& err);

} // namespace zorvan
