#pragma once
// File, font and print dialogs behind one service, so that tests answer them from a script.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rt/ui/window.h"

namespace rt::ui {

struct FileRequest {
  enum Kind { Open, Save } kind = Open;
  Text title;
  std::string directory;                        // UTF-8 host path
  std::vector<std::pair<Text, Text>> filters;   // {"Textdateien", "*.txt"}
  Text defaultName;
  WindowPtr owner;
};

// The printer chooser: a printer of the list (the default marked), or a PDF file to print to.
struct PrinterRequest {
  Text title = Text("Drucken");
  Text text;                    // said above the list, e.g. why the chooser asks
  std::vector<Text> printers;
  Text defaultPrinter;
  WindowPtr owner;
};
inline const char* const kFontDialogTitle = "Schriftart";

// A printer name that stands for a PDF file to print to: a path ending in ".pdf", any case.
bool isPdfPath(const std::string& name);

class DialogService {
 public:
  virtual ~DialogService() = default;
  // The chosen file (UTF-8 host path), nullopt when the user cancelled.
  virtual std::optional<std::string> chooseFile(const FileRequest& r) = 0;
  // A font description "size.Face [FETT] [KURSIV]", nullopt when cancelled.
  virtual std::optional<Text> chooseFont(const Text& current, const WindowPtr& owner) = 0;
  // One of the printers offered or the path of a PDF file (UTF-8), nullopt when cancelled.
  virtual std::optional<std::string> choosePrinter(const PrinterRequest& r) = 0;
};
std::shared_ptr<DialogService> setDialogService(std::shared_ptr<DialogService> s);  // nullptr: Qt's
DialogService& dialogService();

// Tests: answers in order; an empty answer stands for Cancel. Without an answer left it raises
// rt::Error.
class ScriptedDialogs : public DialogService {
 public:
  std::optional<std::string> chooseFile(const FileRequest& r) override;
  std::optional<Text> chooseFont(const Text& current, const WindowPtr& owner) override;
  // The answer is a printer's name or a PDF path; a name that was not offered raises rt::Error.
  std::optional<std::string> choosePrinter(const PrinterRequest& r) override;
  std::deque<std::optional<std::string>> answers;  // UTF-8
  // "file: title", "font: 8.Arial", "printer: A, *PDF" (the default starred)
  std::vector<std::string> asked;
};

// The font description of a Qt-chosen family and style, mapping the installed twins back to the
// names the descriptions use ("Liberation Sans" -> "Arial").
Text fontDescription(double points, const std::string& family, bool bold, bool italic);

// The font dialog opened on `current` and confirmed unchanged: what its entries show (family,
// style, size) and what OK then answers. For a played user, who reads the dialog and presses OK.
struct FontDialogOpened {
  Text shown, confirmed;
};
FontDialogOpened openFontDialog(const Text& current);

}  // namespace rt::ui
