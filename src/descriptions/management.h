#pragma once
// Description management in the running program: every function and class of the editor, its
// schematic and listings, for program texts.
namespace sv::descriptions {

void registerManagement();

}  // namespace sv::descriptions
