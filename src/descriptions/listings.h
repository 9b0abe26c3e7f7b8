#pragma once
// The printed listings of a description open in the selected work area (the editor's area 16),
// on the line-printing layer: FormBDruck a sheet description in blocks of five lines, FormSDruck
// a screen description in blocks of four; a title on the first page, the headers on every page,
// twelve or fourteen blocks a page.
namespace sv::descriptions {

void FormBDruck();
void FormSDruck();

// Both by name for the editor's buttons.
void registerListings();

}  // namespace sv::descriptions
