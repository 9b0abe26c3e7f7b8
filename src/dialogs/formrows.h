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
// Controls (formcontrols.cpp): "P" button, "p" button in a small window of its own, "X" list box,
// "M" memo, "C" "N" "D" "L" picture entries and "c" "n" "d" "l" plain entries; the rows acting on
// entries built before: "k" killer, "e" editable flag; "v" a statement run during the build.
void buildButton(FormBuild& b);
void buildButtonWindow(FormBuild& b);
void buildListBox(FormBuild& b);
void buildMemo(FormBuild& b);
void buildEntry(FormBuild& b);
void buildKiller(FormBuild& b);
void buildEditable(FormBuild& b);
void buildStatement(FormBuild& b);
// Browses (formbrowse.cpp): "B" browse over the form's work area, "S" field column, "s" editable
// column, "K" killer of an editable column of the first browse; after the walk every browse reads
// its rows.
void buildBrowse(FormBuild& b);
void buildFieldColumn(FormBuild& b);
void buildEditColumn(FormBuild& b);
void buildColumnKiller(FormBuild& b);
void finishBrowses(FormBuild& b);

}  // namespace sv::dialogs
