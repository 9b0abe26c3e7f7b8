#pragma once
// The sheet engine's functions that program texts and the reports reach by name: FdrG, PrinterPS,
// DestroyDevice, MemoDruck, Blatt_Aufbau, Vorschau_Ausgabe, the reports, the print entry, the page
// view XbpPreview and the line-printing layer; the text dialog's Alt+D prints through the layer.
namespace sv::printing {

void registerFunctions();

}  // namespace sv::printing
