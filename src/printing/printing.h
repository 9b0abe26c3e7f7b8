#pragma once
// The sheet engine's functions that program texts and the reports reach by name: FdrG, PrinterPS,
// DestroyDevice, MemoDruck, Blatt_Aufbau, Vorschau_Ausgabe and the reports.
namespace sv::printing {

void registerFunctions();

}  // namespace sv::printing
