#pragma once
// Inside the dialog engine: the builders of the kinds of description rows, one function a kind
// (or a family of kinds). The frame's table (kRowKinds, dialogff.cpp) names them.
#include "dialogs/formbuild.h"

namespace sv::dialogs {

// Containers (formareas.cpp): "A" area, "W"/"w" frameless window, "g" tab page.
void buildArea(FormBuild& b);
void buildWindow(FormBuild& b);
void buildTabPage(FormBuild& b);
// Menus (formareas.cpp): "m" the hosting dialog's menu bar, "t" submenu, "u" menu item.
void buildMenuBar(FormBuild& b);
void buildSubMenu(FormBuild& b);
void buildMenuItem(FormBuild& b);
// Controls (formrows.cpp): "T" label.
void buildLabel(FormBuild& b);

}  // namespace sv::dialogs
