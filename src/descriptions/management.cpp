/*
 * Bundles the registrations of the editor, the listings and form management into one call.
 */
#include "descriptions/management.h"

#include "descriptions/editor.h"
#include "descriptions/formmgmt.h"
#include "descriptions/listings.h"

namespace sv::descriptions {

void registerManagement() {
  registerEditor();
  registerListings();
  registerFormManagement();
}

}  // namespace sv::descriptions
