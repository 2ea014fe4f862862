/*
 * Supports the framework tests. FrameworkTest::SetUp saves the process-wide format settings and
 * installs fixed separators and formats, and TearDown puts the saved ones back, so tests that
 * change them do not affect later tests. People builds a small filled in-memory dataset. EventLog
 * hooks every dataset event to a handler that records the event's name in call order.
 */
#include "Fixture.h"

namespace kerba::test {

void EventLog::Attach(TDataSet& ds) {
  // add builds one handler per event. Each handler captures a string literal, which lives for the
  // whole program, and the log's this pointer, so the log must outlive the dataset's use of these
  // handlers.
  auto add = [this](const char* name) { return [this, name](TDataSet&) { events.push_back(name); }; };
  ds.BeforeOpen = add("BeforeOpen");
  ds.AfterOpen = add("AfterOpen");
  ds.BeforeClose = add("BeforeClose");
  ds.AfterClose = add("AfterClose");
  ds.BeforeInsert = add("BeforeInsert");
  ds.AfterInsert = add("AfterInsert");
  ds.BeforeEdit = add("BeforeEdit");
  ds.AfterEdit = add("AfterEdit");
  ds.BeforePost = add("BeforePost");
  ds.AfterPost = add("AfterPost");
  ds.BeforeCancel = add("BeforeCancel");
  ds.AfterCancel = add("AfterCancel");
  ds.BeforeDelete = add("BeforeDelete");
  ds.AfterDelete = add("AfterDelete");
  ds.BeforeScroll = add("BeforeScroll");
  ds.AfterScroll = add("AfterScroll");
  ds.BeforeRefresh = add("BeforeRefresh");
  ds.AfterRefresh = add("AfterRefresh");
  ds.OnNewRecord = add("OnNewRecord");
}

std::string EventLog::Joined() const {
  std::string out;
  // Names are joined with single spaces and no leading space, so the events BeforeOpen and
  // AfterOpen give "BeforeOpen AfterOpen".
  for (const std::string& e : events) out += (out.empty() ? "" : " ") + e;
  return out;
}

void FrameworkTest::SetUp() {
  // Saved before anything changes, so TearDown can restore the settings even after a test has
  // edited FormatSettings() directly.
  saved_ = FormatSettings();
  TFormatSettings fs = TFormatSettings::Default();
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = ',';
  fs.DateSeparator = '.';
  fs.TimeSeparator = ':';
  // The '/' in ShortDateFormat stands for DateSeparator, so dates print as dd.mm.yyyy, for example
  // 05.03.2001.
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongTimeFormat = "hh:nn:ss";
  FormatSettings() = fs;
}

void FrameworkTest::TearDown() { FormatSettings() = saved_; }

std::unique_ptr<TMemDataSet> FrameworkTest::People(int rows) {
  auto ds = std::make_unique<TMemDataSet>(std::vector<TMemFieldSpec>{
      {"ID", ftInteger}, {"Name", ftString, 10}, {"Qty", ftSmallint}});
  ds->SetName("People");
  // Row i gets ID i, Name "N"+i and Qty i*10. For example, row 3 is 3, "N3", 30. Qty is cast to
  // short to match its Smallint column.
  for (int i = 1; i <= rows; ++i) ds->AddRow({i, "N" + std::to_string(i), static_cast<short>(i * 10)});
  return ds;
}

}  // namespace kerba::test
