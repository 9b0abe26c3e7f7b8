// The GUI runtime's link to the language layer: its error handler.
#include "rt/lang/lang.h"
#include "rt/ui/errors.h"

namespace rt::ui {

void installErrorHandler() {
  rt::lang::setErrorHandler([](const Error& e) {
    reportError(e);
    return rt::lang::ErrorAction::Default;
  });
}

}  // namespace rt::ui
