// Shared test fixture: a small people table in the in-memory dataset, the
// fixed format settings the tests rely on, and an event recorder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MemDataSet.h"
#include "platform/FormatSettings.h"

namespace kerba::test {

// Records the order of a dataset's events as short names.
struct EventLog {
  std::vector<std::string> events;
  void Attach(TDataSet& ds);
  std::string Joined() const;
  void Clear() { events.clear(); }
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ID Integer, Name String(10), Qty Smallint.
  static std::unique_ptr<TMemDataSet> People(int rows);

  TFormatSettings saved_;
};

}  // namespace kerba::test
