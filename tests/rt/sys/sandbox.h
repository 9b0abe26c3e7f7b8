#pragma once
// A temporary start directory with the runtime's path and settings state reset around a test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rt/sys/paths.h"
#include "rt/sys/settings.h"

namespace fs = std::filesystem;

class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "sorvanta-sys-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    start = root / "start";
    fs::create_directories(start);
    rt::sys::setStartDirectory(start);
    rt::sys::setDrivesRoot({});
    rt::sys::clearDataDirectories();
    rt::sys::resetSettings();
  }
  void TearDown() override {
    rt::sys::resetSettings();
    rt::sys::clearDataDirectories();
    rt::sys::setDrivesRoot({});
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Creates a file (and its directories) with the given content.
  static void touch(const fs::path& p, const std::string& content = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  fs::path root, start;
};
