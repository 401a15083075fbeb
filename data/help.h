#pragma once
// Help for the windows: every window asks for its topic by number, and the
// program decides how help is shown (a viewer in the program, a recorder in
// tests).
#include <cstdint>
#include <functional>

namespace zorvan {

// Context numbers of the help topics.
enum HelpContext : int32_t {
    kHelpClose = -1,   // close the help that window opened
    kHelpContents = 0, // the contents page
    kHelpMainWindow = 4,
    kHelpDays = 5,       // the day list and the edit-day dialog
    kHelpCategories = 6, // the category dialogs
    kHelpRecords = 7,    // the record list and the edit-record dialog
    kHelpReports = 9,
    kHelpCompounds = 10, // the compound category dialogs
    kHelpGoals = 11,     // the goals dialog of the reports window
};

// Receives the requests; window is the window that asks (its owner).
using HelpHandler = std::function<void(const void* window, int32_t context)>;

// Installs the handler; an empty handler makes ShowHelp do nothing.
void SetHelpHandler(HelpHandler handler);
// A context below 0 closes help for window, 0 opens the contents, a number
// above 0 opens that topic.
void ShowHelp(const void* window, int32_t context);

} // namespace zorvan
