// The message of a failure, the same in the window, the batch command and the
// page: each front end only decides where it goes.
#pragma once

#include <exception>
#include <string>

namespace menutrave {

// The message as thrown, before the display's rules: an Error's whole text,
// messages::outOfMemory for an allocation that failed, any other standard
// exception's what(), and one fixed text for a throw of no known kind.
std::string failureMessage(std::exception_ptr failure);

// Inside a catch block: the exception being handled as an error display shows
// it (shownMessage).
std::string shownMessageOfCurrentException();

}  // namespace menutrave
