#include "HostileSandbox.h"
#include "ProgramEnvironment.h"
#include "SandboxProcess.h"
#include "SlowLink.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(Shell, ScreenshotOfThePhoneSizedWindow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shell.png"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SOLVARKIN_PROGRAM), {QStringLiteral("--screenshot"), file});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    const bool ended = program.waitForFinished(60000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardOutput().toStdString();

    QImage picture;
    ASSERT_TRUE(picture.load(file, "PNG"));
    EXPECT_EQ(picture.size(), QSize(390, 844));
}

namespace {

struct PictureRun {
    int exitCode = -1;
    QString errors;
    QImage picture;
};

// The first screen's picture, taken by the app in a home of its own against the back end on `port`.
PictureRun firstScreenPicture(quint16 port)
{
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("first.png"));
    QProcess program;
    program.setProcessEnvironment(shelltest::programEnvironment(home));
    program.start(QStringLiteral(SOLVARKIN_PROGRAM),
                  {QStringLiteral("--screenshot"), file, QStringLiteral("--ca-file"), testsupport::SandboxProcess::caFile(),
                   QStringLiteral("--connect-to"), QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(port)});
    if (!program.waitForStarted(10000))
        return {};
    // The test's own event loop runs meanwhile: a slow link between the app and the back end
    // passes the answers on.
    if (!QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 120000)) {
        program.kill();
        program.waitForFinished(10000);
        return {};
    }
    PictureRun run{program.exitCode(), QString::fromUtf8(program.readAllStandardError()), {}};
    run.picture.load(file, "PNG");
    return run;
}

// Whether the picture shows the login card's BankID button with its label: rows of the button's
// teal at the card's place (as it is, or dimmed under the location question), and light label
// pixels on them. An empty card is one grey.
bool showsTheBankIdButton(const QImage &picture)
{
    const QColor teal(0x0f, 0x5a, 0x6b);
    const auto isTeal = [&](QColor pixel) {
        for (const qreal shade : {1.0, 175.0 / 255.0}) {
            if (std::abs(pixel.red() - teal.red() * shade) <= 4 && std::abs(pixel.green() - teal.green() * shade) <= 4
                && std::abs(pixel.blue() - teal.blue() * shade) <= 4)
                return true;
        }
        return false;
    };
    int buttonRows = 0;
    int labelPixels = 0;
    for (int y = 0; y < picture.height() / 2; ++y) {
        int tealPixels = 0;
        int light = 0;
        for (int x = 0; x < picture.width() - 60; ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            tealPixels += isTeal(pixel) ? 1 : 0;
            light += qGray(pixel.rgb()) > 140 ? 1 : 0;
        }
        if (tealPixels >= 150) {
            ++buttonRows;
            labelPixels += light;
        }
    }
    return buttonRows >= 20 && labelPixels >= 100;
}

} // namespace

// The first screen's picture shows the login card's page, however late the page comes: every
// answer of the back end here comes 1.5 s late, so that the page loads seconds after the window
// first paints.
TEST(Shell, TheFirstScreensPictureWaitsForItsCardPages)
{
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    shelltest::SlowLink slow(quint16(sandbox.port()), 1500);
    ASSERT_TRUE(slow.isListening());

    const PictureRun run = firstScreenPicture(slow.port());
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_FALSE(run.picture.isNull());
    EXPECT_TRUE(showsTheBankIdButton(run.picture)) << "the login card is empty in the picture";
    EXPECT_FALSE(run.errors.contains(QStringLiteral("screenshot: the page"))) << run.errors.toStdString();
}

namespace {
const QString loginCardPage = QStringLiteral(
    "https://www.solvarkin.test/_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/innlogging/index.html");
}

// A page that fails is taken as it shows (its error) at once, with a line that names it.
TEST(Shell, TheFirstScreensPictureNamesTheCardPageThatFailed)
{
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    ASSERT_TRUE(testsupport::setHostile(sandbox, QStringLiteral("500"), QStringLiteral("/cards/innlogging/index.html")));

    const PictureRun run = firstScreenPicture(quint16(sandbox.port()));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.picture.isNull());
    EXPECT_TRUE(run.errors.contains(QStringLiteral("screenshot: the page %1 (HTTP status 500) did not load; taken as it shows")
                                        .arg(loginCardPage)))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("velkommen/index.html"))) << "a page that loaded is named\n"
                                                                              << run.errors.toStdString();
}

// A page whose answer never comes is not waited for without end: the picture is taken once the
// load has given up, or else at the pages' bound, with a line that names the page.
TEST(Shell, TheFirstScreensPictureNamesTheCardPageThatNeverAnswered)
{
    // A back end that takes the connections and never sends a byte.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));

    const PictureRun run = firstScreenPicture(silent.serverPort());
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.picture.isNull());
    EXPECT_TRUE(run.errors.contains(QStringLiteral("screenshot: the page %1 ").arg(loginCardPage))) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral(" did not load"))) << run.errors.toStdString();
}
