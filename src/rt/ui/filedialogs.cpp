/*
 * Answers requests for a file, a font or a printer, either with Qt dialogs worded in German or
 * from a scripted queue of answers. Callers reach the current service through dialogService(),
 * which builds the Qt one when none is set; setDialogService swaps it, and both share one pointer
 * under a mutex. The Qt service turns a request into a modal dialog and returns the choice, or
 * nullopt when the user cancels. The scripted service logs a line for the request before it takes
 * the next answer. openFontDialog stands apart from the service: it fills the same font dialog but
 * accepts it without running it.
 */
#include "rt/ui/filedialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "rt/ui/dialog.h"
#include "rt/ui/internal.h"
#include "rt/ui/qtbridge.h"

namespace rt::ui {

// The three Liberation families are matched by their exact names; another family passes through
// unchanged. 8 points of bold "Liberation Sans" give "8.Arial FETT".
Text fontDescription(double points, const std::string& family, bool bold, bool italic) {
  std::string face = family;
  if (family == "Liberation Sans") face = "Arial";
  else if (family == "Liberation Mono") face = "Courier New";
  else if (family == "Liberation Serif") face = "Times New Roman";
  const long whole = std::lround(points);
  // A size within 0.01 of a whole number counts as whole, so 9.996 is written "10".
  std::string s = (std::fabs(points - whole) < 0.01 ? std::to_string(whole) : std::to_string(points)) + "." + face;
  if (bold) s += " FETT";
  if (italic) s += " KURSIV";
  return Text::fromUtf8(s);
}

bool isPdfPath(const std::string& name) {
  // Something must stand before the ending: ".pdf" alone is no path, "a.PDF" is one.
  if (name.size() <= 4) return false;
  std::string end = name.substr(name.size() - 4);
  // tolower is undefined for negative values, which the bytes of UTF-8 umlauts can be as plain
  // char; hence the cast.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".pdf";
}

namespace {

// The dialog belongs to the top-level window around the owner's widget. Without an owner or a
// widget it gets no parent.
QWidget* ownerWidget(const WindowPtr& w) { return w && w->widget() ? w->widget()->window() : nullptr; }

// The font files name their styles in English ("Bold Italic"); the dialog shows them in German
// like every other word of it. Only what is shown changes: the dialog still takes the font by
// the name the file gives.
QString germanStyle(const QString& shown) {
  static const std::pair<const char*, const char*> kWords[] = {
      {"Regular", "Normal"},   {"Normal", "Normal"},     {"Book", "Normal"},          {"Roman", "Normal"},
      {"Bold", "Fett"},        {"Italic", "Kursiv"},     {"Oblique", "Schräg"},       {"Light", "Leicht"},
      {"Medium", "Mittel"},    {"Thin", "Dünn"},         {"Black", "Schwarz"},        {"Heavy", "Schwarz"},
      {"Condensed", "Schmal"}, {"SemiBold", "Halbfett"}, {"Semibold", "Halbfett"},    {"DemiBold", "Halbfett"},
      {"ExtraLight", "Extraleicht"}, {"UltraLight", "Extraleicht"}, {"ExtraBold", "Extrafett"},
      {"UltraBold", "Extrafett"}};
  // Translation is all or nothing: "Bold Italic" becomes "Fett Kursiv", but "Arial Black" stays
  // whole because "Arial" is not in the table.
  const QStringList words = shown.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.isEmpty()) return shown;
  QStringList german;
  for (const QString& w : words) {
    // The comparison is case sensitive, which is why the table holds both "SemiBold" and
    // "Semibold".
    const auto* hit = std::find_if(std::begin(kWords), std::end(kWords),
                                   [&](const auto& p) { return w == QLatin1String(p.first); });
    // A family or a size: shown as it is.
    if (hit == std::end(kWords)) return shown;
    german << QString::fromUtf8(hit->second);
  }
  return german.join(QLatin1Char(' '));
}

class GermanStyleNames : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The view asks for this text when it paints an item, so the model behind the list keeps the
  // English style name.
  QString displayText(const QVariant& value, const QLocale& locale) const override {
    return germanStyle(QStyledItemDelegate::displayText(value, locale));
  }
};

// Works on every list and entry of the dialog without telling them apart; families and sizes come
// through germanStyle unchanged.
void germanStyleNames(QFontDialog& d) {
  // A view does not own its delegate, so the list is made its parent and deletes it.
  for (QListView* list : d.findChildren<QListView*>()) list->setItemDelegate(new GermanStyleNames(list));
  for (QLineEdit* edit : d.findChildren<QLineEdit*>()) {
    // The dialog rewrites its entry whenever another style is selected, so the translation has to
    // follow each change. setText calls this handler again, but "Fett" is not in the table and
    // "Normal" maps to itself, so the second call changes nothing and the recursion ends.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& t) {
      if (const QString g = germanStyle(t); g != t) edit->setText(g);
    });
    // The handler sees later changes only; the text already in the entry is translated here.
    edit->setText(germanStyle(edit->text()));
  }
}

// The file dialog speaks German as the rest of the program does; the platform's own dialog would
// speak the desktop's language, so it is the runtime's. Empty when cancelled. askReplace: an
// existing file to save to is asked about here (the printer chooser's caller asks for itself).
QString askFile(QWidget* owner, const QString& title, const QString& path, const QString& filters, bool save,
                bool askReplace) {
  QFileDialog d(owner, title, path, filters);
  // Qt wants this option set before the other properties of the dialog are changed.
  d.setOption(QFileDialog::DontUseNativeDialog);
  // Its overwrite question would be English: asked below.
  d.setOption(QFileDialog::DontConfirmOverwrite);
  d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile lets the user type a name that does not exist yet; ExistingFile refuses it.
  d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  d.setViewMode(QFileDialog::List);
  d.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
  d.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
  d.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
  d.setLabelText(QFileDialog::Accept, save ? QStringLiteral("Speichern") : QStringLiteral("Öffnen"));
  d.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
  frameToolkitDialog(&d);
  // Only a declined replacement comes round again. The same dialog object is run again, so the
  // user can pick another name there.
  for (;;) {
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    const QString f = d.selectedFiles().constFirst();
    if (!save || !askReplace || !QFileInfo::exists(f)) return f;
    QMessageBox ask(QMessageBox::Question, title,
                    QStringLiteral("Die Datei %1 gibt es schon.\nSoll sie ersetzt werden?").arg(QFileInfo(f).fileName()),
                    QMessageBox::NoButton, &d);
    QAbstractButton* yes = ask.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    // "Nein" is the default button, so a hasty Enter does not replace the file.
    ask.setDefaultButton(ask.addButton(QStringLiteral("Nein"), QMessageBox::NoRole));
    frameToolkitDialog(&ask);
    ask.exec();
    // Anything but "Ja", closing the box included, counts as a refusal.
    if (ask.clickedButton() == yes) return f;
  }
}

// The font dialog as every way of showing it builds it: on the font of `current`.
void setUpFontDialog(QFontDialog& d, const Text& current) {
  // When qtFont yields no font for the description, the dialog starts on the application's font.
  QFont f = qtFont(current).value_or(QApplication::font());
  // The dialog finds the style in its list by name: a bold or italic font is named after its
  // family's style, or the dialog may start on another one.
  for (const QString& style : QFontDatabase::styles(f.family()))
    if (QFontDatabase::bold(f.family(), style) == f.bold() && QFontDatabase::italic(f.family(), style) == f.italic()) {
      // The first style that agrees in both bold and italic wins. If none does, the font goes in
      // without a style name.
      f.setStyleName(style);
      break;
    }
  d.setCurrentFont(f);
  d.setOption(QFontDialog::DontUseNativeDialog);
  d.setWindowTitle(QString::fromUtf8(kFontDialogTitle));
  germanStyleNames(d);
  frameToolkitDialog(&d);
}

// Call it only after the dialog was accepted: selectedFont is filled at that moment, not while the
// user browses.
Text chosenFont(const QFontDialog& d) {
  const QFont f = d.selectedFont();
  return fontDescription(f.pointSizeF(), f.family().toStdString(), f.bold(), f.italic());
}

class QtDialogs : public DialogService {
 public:
  std::optional<std::string> chooseFile(const FileRequest& r) override {
    // Qt widgets need an application object, so this comes before any dialog is built.
    ensureApplication();
    QStringList filters;
    // Builds Qt's filter syntax: {"Textdateien", "*.txt"} becomes "Textdateien (*.txt)", and the
    // entries are joined with ";;" below.
    for (const auto& [name, pattern] : r.filters) filters << toQ(name) + QLatin1String(" (") + toQ(pattern) + QLatin1Char(')');
    const QString dir = QString::fromStdString(r.directory) +
                        (r.defaultName.empty() ? QString() : QLatin1Char('/') + toQ(r.defaultName));
    const QString f =
        askFile(ownerWidget(r.owner), toQ(r.title), dir, filters.join(QLatin1String(";;")), r.kind == FileRequest::Save,
                r.kind == FileRequest::Save);
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
  }
  std::optional<Text> chooseFont(const Text& current, const WindowPtr& owner) override {
    ensureApplication();
    QFontDialog d(ownerWidget(owner));
    setUpFontDialog(d, current);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return chosenFont(d);
  }
  std::optional<std::string> choosePrinter(const PrinterRequest& r) override {
    ensureApplication();
    QStringList items;
    int current = 0;
    // The items keep the order of r.printers, so a position in the list is also an index into it.
    // If the default printer is not among them, the first item is preselected.
    for (std::size_t i = 0; i < r.printers.size(); ++i) {
      const bool isDefault = r.printers[i] == r.defaultPrinter;
      items << toQ(r.printers[i]) + (isDefault ? QStringLiteral(" (Standard)") : QString());
      if (isDefault) current = static_cast<int>(i);
    }
    const QString toFile = QStringLiteral("In PDF-Datei drucken ...");
    // Appended last so that it does not shift the printers' positions.
    items << toFile;
    for (;;) {
      QInputDialog d(ownerWidget(r.owner));
      d.setWindowTitle(toQ(r.title));
      d.setLabelText((r.text.empty() ? QString() : toQ(r.text) + QStringLiteral("\n\n")) + QStringLiteral("Drucker:"));
      d.setComboBoxItems(items);
      d.setComboBoxEditable(false);
      d.setTextValue(items[current]);
      d.setOkButtonText(QStringLiteral("OK"));
      d.setCancelButtonText(QStringLiteral("Abbrechen"));
      frameToolkitDialog(&d);
      if (d.exec() != QDialog::Accepted) return std::nullopt;
      const auto at = items.indexOf(d.textValue());
      if (at < 0) return std::nullopt;
      // The name is taken from the request, not from the shown text, which may carry the "
      // (Standard)" mark.
      if (d.textValue() != toFile) return r.printers[static_cast<std::size_t>(at)].toUtf8();
      QString f = askFile(ownerWidget(r.owner), QStringLiteral("In PDF-Datei drucken"), QString(),
                          QStringLiteral("PDF-Dateien (*.pdf)"), true, false);
      if (f.isEmpty()) continue;  // back to the list
      // With the ending added, "bericht" becomes "bericht.pdf" and isPdfPath can tell the answer
      // from a printer's name.
      if (!f.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) f += QLatin1String(".pdf");
      return f.toStdString();
    }
  }
};

}  // namespace

// No event loop runs here, so nothing waits for a user.
FontDialogOpened openFontDialog(const Text& current) {
  ensureApplication();
  QFontDialog d;
  setUpFontDialog(d, current);
  FontDialogOpened out;
  // Family, style and size as its three entries show them.
  QStringList shown;
  // Line edits after the first three, such as the sample text, are left out.
  for (const QLineEdit* edit : d.findChildren<QLineEdit*>())
    if (shown.size() < 3) shown << edit->text();
  out.shown = Text::fromUtf8(shown.join(QStringLiteral(", ")).toStdString());
  // Accepting makes the dialog store its current font as the selected one, which chosenFont reads
  // next.
  d.accept();
  out.confirmed = chosenFont(d);
  return out;
}

namespace {

// Guards the pointer gService, not the calls made on the service behind it.
std::mutex gMutex;
std::shared_ptr<DialogService> gService;

std::optional<std::string> next(ScriptedDialogs& s, const std::string& what) {
  // Logged before the check, so a request that finds no answer still shows up in `asked`.
  s.asked.push_back(what);
  // An empty queue is an error, while an empty optional in the queue is a valid answer and means
  // Cancel.
  if (s.answers.empty()) throw Error(ErrorCode::Program, "unexpected dialog without a scripted answer", what);
  auto a = s.answers.front();
  s.answers.pop_front();
  return a;
}

}  // namespace

// Returns the service that was set before, null if there was none, so that a caller can put it
// back. Passing null makes the next dialogService() build a Qt service.
std::shared_ptr<DialogService> setDialogService(std::shared_ptr<DialogService> s) {
  std::lock_guard lk(gMutex);
  auto old = gService;
  gService = std::move(s);
  return old;
}

// The reference owns nothing: it is valid only as long as gService or another shared_ptr keeps the
// service alive.
DialogService& dialogService() {
  std::lock_guard lk(gMutex);
  if (!gService) gService = std::make_shared<QtDialogs>();
  return *gService;
}

std::optional<std::string> ScriptedDialogs::chooseFile(const FileRequest& r) {
  return next(*this, "file: " + r.title.toUtf8());
}

// The scripted answer is handed back as written, without a check of its form.
std::optional<Text> ScriptedDialogs::chooseFont(const Text& current, const WindowPtr&) {
  auto a = next(*this, "font: " + current.toUtf8());
  if (!a) return std::nullopt;
  return Text::fromUtf8(*a);
}

std::optional<std::string> ScriptedDialogs::choosePrinter(const PrinterRequest& r) {
  // Printers A and B with B as default and the text "Wohin?" are logged as "printer: A, *B |
  // Wohin?".
  std::string offered;
  for (const Text& p : r.printers)
    offered += (offered.empty() ? "" : ", ") + std::string(p == r.defaultPrinter ? "*" : "") + p.toUtf8();
  auto a = next(*this, "printer: " + offered + (r.text.empty() ? "" : " | " + r.text.toUtf8()));
  // Cancel and PDF paths pass before the list is searched, since neither would be found in it.
  if (!a || isPdfPath(*a)) return a;
  for (const Text& p : r.printers)
    if (p.toUtf8() == *a) return a;
  throw Error(ErrorCode::Program, "the scripted printer was not offered", *a);
}

}  // namespace rt::ui
