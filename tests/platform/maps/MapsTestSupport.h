#pragma once

#include "SandboxProcess.h"

#include <platform/maps/TileLoader.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class QWidget;

namespace mapstest {

// The sandbox for a whole suite, reached as www.solvarkin.test.
class SandboxSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // A loader for a tile set of the sandbox ("map", "holes", "fail", ...) with a disk cache in
    // `cacheFolder`.
    static std::unique_ptr<platform::TileLoader> loader(const QString &set, const QString &cacheFolder);
    // The requests the sandbox saw for tiles, oldest first (their paths).
    static QStringList tileRequests();

    static testsupport::SandboxProcess *s_sandbox;
    QTemporaryDir m_cache;
};

// Saves a picture of `widget` as <name>.png in the test's screenshot folder and returns it.
QImage saveScreenshot(QWidget &widget, const QString &name);

} // namespace mapstest
