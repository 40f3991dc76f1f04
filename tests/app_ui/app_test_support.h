// Shared pieces of the main program's tests: a clean settings store per test and a lens-file
// dialog stand-in that records how it was called.
#pragma once

#include "dialog/open_lens_file.h"
#include "lens_file_opener.h"
#include "oskerra_strings.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

// Each test starts with no settings at all.
class CleanSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(SettingsFolder()).removeRecursively(); }
    void TearDown() override { QDir(SettingsFolder()).removeRecursively(); }
    static QString SettingsFolder() { return QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME")) + "/Quenta"; }
    static QString OskerraValuesFile() { return SettingsFolder() + "/Oskerra/.values"; }
};

// One call of the lens-file dialog as the stand-in saw it.
struct DialogCall {
    QWidget* parent;
    QString fileName;
    unsigned long flags;
    int maxFisheyeSize;
    int maxRoundWidth;
    QString initialDir;
};

// Answers every call with `answer`, after letting `fill` put a result into the record.
struct FakeLensDialog {
    int answer = 2;
    std::function<void(Corvato::COpenLensFile&)> fill;
    std::vector<DialogCall> calls;

    oskerra::OpenLensFileFunction Function() {
        return [this](QWidget* parent, const char* fileName, unsigned long flags, Corvato::COpenLensFile* result,
                      int maxFisheye, int maxRound, const char* initialDir) {
            calls.push_back({parent, QString::fromUtf8(fileName), flags, maxFisheye, maxRound,
                             QString::fromUtf8(initialDir)});
            if (fill) fill(*result);
            return answer;
        };
    }
};

// Collects what would have been shown in message boxes while it lives.
struct MessageRecorder {
    std::vector<QString> texts;
    MessageRecorder() {
        oskerra::SetMessageBoxHook([this](QWidget*, const QString& text, oskerra::MessageIcon) { texts.push_back(text); });
    }
    ~MessageRecorder() { oskerra::SetMessageBoxHook({}); }
};
