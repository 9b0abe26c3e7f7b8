#pragma once
// Focus colours of entries: blue on neutral grey while an entry has the focus, blue on the
// default background otherwise. HiliteSle also records the entry that gained the focus (oFocSle)
// and, when it shows a field of the selected work area, the form's last field entry
// (oBest:oFocLFSle), which the program buttons and the case search use.
#include "rt/value/value.h"

namespace sv::startup {

void HiliteSle(const rt::ObjectPtr& entry);
void DeHiliteSle(const rt::ObjectPtr& entry);

// HiliteSle and DeHiliteSle for program texts.
void registerHiliteFunctions();

}  // namespace sv::startup
