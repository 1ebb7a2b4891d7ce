/*
 * Rethrows a captured exception so that the first matching handler picks its message.
 */
#include "calc/failure.h"

#include <new>

#include "calc/display.h"
#include "calc/error.h"

namespace menutrave {

std::string failureMessage(std::exception_ptr failure) {
    // Null, which std::current_exception gives outside a handler, must not reach
    // std::rethrow_exception.
    if (!failure) return messages::unknownFailure;
    try {
        std::rethrow_exception(failure);
    } catch (const Error& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base, whose handler would otherwise answer with
        // what().
        return messages::outOfMemory;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return messages::unknownFailure;
    }
}

std::string shownMessageOfCurrentException() {
    return shownMessage(failureMessage(std::current_exception()));
}

}  // namespace menutrave
