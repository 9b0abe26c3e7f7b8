#include "descriptions/management.h"

#include "descriptions/editor.h"
#include "descriptions/listings.h"

namespace sv::descriptions {

void registerManagement() {
  registerEditor();
  registerListings();
}

}  // namespace sv::descriptions
