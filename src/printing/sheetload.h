#pragma once
// One print request of a sheet, from its start to its end: the request's private variables, the
// printer codes of the working record of Drubef, the parameter table and the sheet description
// read into row lists (the loading that BlattDRG does before its preview), and, when the request
// ends, the caller's work area, cKomma, notifications and output state given back.
#include <cstdint>

#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/value/value.h"

namespace sv::printing {

// What BlattDRG's caller passes that the loading reads.
struct SheetCall {
  rt::Text cDatei;             // sheet name: cDatei.dbf, parameters cDatei + "p.dbf" (any letter case)
  rt::Value cLPTSCR_Loc;       // output state while the request runs; empty or NIL: "P"
  rt::Value nAnzahl;           // the caller's default copies; NIL: none passed
  rt::RefPtr nt;               // receives the invoice part Val(cNt); may be null
  rt::Value nOrientierung;     // 2 stays 2, anything else is 1
};

// The work area that holds Drubef, the parameter table and then the sheet description.
inline constexpr int kSheetArea = 20;

class SheetRequest {
 public:
  // Declares the request's privates and loads the sheet. An error that the handler does not
  // swallow ends the request (everything given back) and propagates.
  explicit SheetRequest(const SheetCall& call);
  // Closes the sheet's work area, selects the caller's area again on its record and filter,
  // restores cKomma, resumes the caller's notifications and sets cLPTSCR to "S"; then the
  // privates go.
  ~SheetRequest();
  SheetRequest(const SheetRequest&) = delete;
  SheetRequest& operator=(const SheetRequest&) = delete;

  // The seven font slot texts of the printer codes (an array).
  const rt::Value& aSchrift() const { return aSchrift_; }
  // The row lists (arrays of rows); shared, so a preview or form may change them in place.
  const rt::Value& aParamG() const { return aParamG_; }
  const rt::Value& aBlattG() const { return aBlattG_; }
  int orientation() const { return orientation_; }
  int callerArea() const { return oldArea_; }

 private:
  friend void takeInvoicePart();
  void declarePrivates(const SheetCall& call);
  void readPrinterCodes();
  void readParameters(const rt::Text& cDatei);
  void takeParameterValues(const SheetCall& call);
  void readDescription(const rt::Text& cDatei);
  void end() noexcept;

  rt::lang::PrivateFrame frame_;
  rt::Value aSchrift_ = rt::Value::array();
  rt::Value aParamG_ = rt::Value::array();
  rt::Value aBlattG_ = rt::Value::array();
  int oldArea_ = 1;
  // The caller's table as it stood: record and filter.
  bool callerTable_ = false;
  std::uint32_t oldRecNo_ = 0;
  rt::db::Expr oldFilter_;
  rt::Text oldFilterText_;
  rt::Value cKommaOld_;
  int orientation_ = 1;
  rt::RefPtr callerNt_;
  bool suspended_ = false;
  bool ended_ = false;
};

// The work area that a row's bereich names: the alias of an open area, else whatever area number
// or alias its expression yields; 0 when none.
int areaFor(const rt::Value& bereich);

// A variable name: letters, digits and "_", not beginning with a digit. Only such names are
// assigned from the texts of a sheet's rows.
bool isName(const rt::Text& t);

// After the parameter form took its entries over: nt := Val(Trim(cNt)) in the running request's
// nt and in the caller's variable, so the reports and the caller see the part the form shows.
void takeInvoicePart();

// A sheet or parameter table of that name exists in the default directory (any letter case).
bool sheetTableExists(const rt::Text& name);

}  // namespace sv::printing
