/*
 * Checks the text of the error log and that a failed write comes back as false. reportOf turns a
 * runtime error into a report, writeErrorLog appends it under a header made of clock, edition name
 * and thread number, and the test compares the whole file.
 */
#include "rt/sys/errorlog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rt/sys/clock.h"
#include "rt/sys/program.h"
#include "sandbox.h"

using namespace rt::sys;

namespace {

class ErrorLog : public Sandbox {};

TEST_F(ErrorLog, ReportsAreAppendedWithTimeEditionAndTheErrorsParts) {
  ScopedClock clock(std::make_shared<FakeClock>(FakeClock::localTime(2026, 12, 14, 9, 5, 7)));
  setEditionName(rt::Text("OMBRAX.EXE"));
  rt::Error e(rt::ErrorCode::Open, "Cannot open file", "DbUseArea", {rt::Value("best"), rt::Value(true)},
              "C:\\DATEN\\best.dbf");
  ASSERT_TRUE(writeErrorLog(reportOf(e, "DBAUFMACHEN(12)\nMAIN(40)\n")));
  // Only the description is set, so the entry has code 0 and no lines for operation, arguments,
  // file or call stack.
  ErrorReport second;
  second.description = "Zweiter Fehler";
  ASSERT_TRUE(writeErrorLog(second));
  // The override outlasts the test's own objects, so it is taken back here.
  setEditionName(std::nullopt);

  std::ifstream in(start / "sorvanta-error.log");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(),
            "==== 14.12.2026 09:05:07  OMBRAX.EXE  thread " + std::to_string(threadId()) + "\n"
            "Error BASE/21: Cannot open file\n"
            "Operation: DbUseArea\n"
            "Arguments: " + rt::Value("best").debugString() + ", " + rt::Value(true).debugString() + "\n"
            "File: C:\\DATEN\\best.dbf\n"
            "Call stack:\n"
            "  DBAUFMACHEN(12)\n"
            "  MAIN(40)\n"
            "\n"
            "==== 14.12.2026 09:05:07  OMBRAX.EXE  thread " + std::to_string(threadId()) + "\n"
            "Error BASE/0: Zweiter Fehler\n"
            "\n");
}

TEST_F(ErrorLog, AnUnwritableLogIsReportedNotThrown) {
  fs::create_directories(start / "sorvanta-error.log");  // a directory in its place
  EXPECT_FALSE(writeErrorLog(ErrorReport{}));
}

}  // namespace
