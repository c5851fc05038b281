#include "HostileSandbox.h"
#include "ProgramEnvironment.h"
#include "SandboxProcess.h"
#include "SlowLink.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

TEST(Shell, ScreenshotOfThePhoneSizedWindow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shell.png"));
    QProcess program;
    program.setProcessEnvironment(shelltest::programEnvironment(dir));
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

// The picture of the first screen (or of the screen that `arguments` name), taken by the app in a
// home of its own against the back end on `port`.
PictureRun screenPicture(quint16 port, const QStringList &arguments = {})
{
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("screen.png"));
    QProcess program;
    program.setProcessEnvironment(shelltest::programEnvironment(home));
    program.start(QStringLiteral(SOLVARKIN_PROGRAM),
                  QStringList{QStringLiteral("--screenshot"), file, QStringLiteral("--ca-file"),
                              testsupport::SandboxProcess::caFile(), QStringLiteral("--connect-to"),
                              QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(port)}
                      + arguments);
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

// Whether the picture shows a bar of `colour` with its light label: at least 20 rows with 150
// pixels of the colour (as it is, or dimmed under an alert) left of the carousel's next card, and
// light pixels on those rows. An empty web view is one grey.
bool showsALabelledBar(const QImage &picture, QColor colour)
{
    const auto isColour = [&](QColor pixel) {
        for (const qreal shade : {1.0, 175.0 / 255.0}) {
            if (std::abs(pixel.red() - colour.red() * shade) <= 4 && std::abs(pixel.green() - colour.green() * shade) <= 4
                && std::abs(pixel.blue() - colour.blue() * shade) <= 4)
                return true;
        }
        return false;
    };
    int barRows = 0;
    int labelPixels = 0;
    for (int y = 0; y < picture.height() / 2; ++y) {
        int coloured = 0;
        int light = 0;
        for (int x = 0; x < picture.width() - 60; ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            coloured += isColour(pixel) ? 1 : 0;
            light += qGray(pixel.rgb()) > 140 ? 1 : 0;
        }
        if (coloured >= 150) {
            ++barRows;
            labelPixels += light;
        }
    }
    return barRows >= 20 && labelPixels >= 100;
}

} // namespace

// The picture of a screen of web pages shows its pages, however late they come: every answer of
// the back end here comes 1.5 s late, so that the pages load seconds after the window first
// paints. Each screen is known by a labelled bar of its page: the first screen by the login card's
// BankID button, a card's detail screen by its page's button, the BankID login by its header.
TEST(Shell, TheWebScreensPicturesWaitForTheirPages)
{
    const QColor cardButton(0x0f, 0x5a, 0x6b);
    const QColor loginHeader(0x1d, 0x2b, 0x36);
    struct Case {
        const char *screen;
        QColor bar;
    };
    for (const Case &c : {Case{"", cardButton}, Case{"card", cardButton}, Case{"login", loginHeader}}) {
        testsupport::SandboxProcess sandbox;
        ASSERT_TRUE(sandbox.isRunning());
        shelltest::SlowLink slow(quint16(sandbox.port()), 1500);
        ASSERT_TRUE(slow.isListening());

        const QString screen = QString::fromLatin1(c.screen);
        const PictureRun run =
            screenPicture(slow.port(), screen.isEmpty() ? QStringList() : QStringList{QStringLiteral("--screen"), screen});
        const std::string name = screen.isEmpty() ? "the first screen" : c.screen;
        ASSERT_EQ(run.exitCode, 0) << name << "\n" << run.errors.toStdString();
        ASSERT_FALSE(run.picture.isNull()) << name;
        EXPECT_TRUE(showsALabelledBar(run.picture, c.bar)) << name << ": the page is not in the picture\n" << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("screenshot: the page"))) << name << "\n" << run.errors.toStdString();
    }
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

    const PictureRun run = screenPicture(quint16(sandbox.port()));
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

    const PictureRun run = screenPicture(silent.serverPort());
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.picture.isNull());
    EXPECT_TRUE(run.errors.contains(QStringLiteral("screenshot: the page %1 ").arg(loginCardPage))) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral(" did not load"))) << run.errors.toStdString();
}
