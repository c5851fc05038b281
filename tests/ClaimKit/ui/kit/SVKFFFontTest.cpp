#include "ClaimKit/core/Logger.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"

#include <QFontDatabase>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using ck::SVKFFFont;

namespace {

class RecordingOutput : public ck::LoggerOutputType {
public:
    QString identifier() const override { return QStringLiteral("recording"); }
    void log(const QString &prefix, const QString &message, ck::LogLevel level) override
    {
        if (level == ck::LogLevel::Error)
            errors.append(message);
        prefixes.append(prefix);
    }
    QStringList errors;
    QStringList prefixes;
};

// In a fresh process, without the typeface's files in the framework's resources (as the app is
// built): the first requests log no error, and the stand-in once, at debug level; exit 0.
[[noreturn]] void requestFontsAndExit()
{
    auto output = std::make_shared<RecordingOutput>();
    ck::Logger::addOutput(output);
    SVKFFFont::Regular.font(18);
    SVKFFFont::Bold.font(12);
    SVKFFFont::Light.font(20);
    const bool prefixed =
        output->prefixes.size() == 1 && output->prefixes.first().contains(QLatin1String("registerFont(named:)"));
    if (!output->errors.isEmpty() || !prefixed)
        std::fprintf(stderr, "logged: %s (%lld lines)\n", qPrintable(output->errors.join(u'|')),
                     static_cast<long long>(output->prefixes.size()));
    std::exit(output->errors.isEmpty() && prefixed ? 0 : 1);
}

} // namespace

TEST(SVKFFFont, WithoutTheBrandFilesEachCutIsTheSystemFontOfItsWeight)
{
    const QString systemFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const struct {
        SVKFFFont cut;
        const char *name;
        QFont::Weight weight;
    } cuts[] = {
        {SVKFFFont::Bold, "SolvarkinBrownTT-Bold", QFont::Bold},
        {SVKFFFont::Light, "SolvarkinBrownTT-Light", QFont::Light},
        {SVKFFFont::Regular, "SolvarkinBrownTT-Regular", QFont::Normal},
    };
    for (const auto &c : cuts) {
        EXPECT_EQ(c.cut.fontName(), QLatin1String(c.name));
        const QFont font = c.cut.font(14);
        EXPECT_EQ(font.family(), systemFamily) << c.name;
        EXPECT_EQ(font.weight(), c.weight) << c.name;
        EXPECT_EQ(font.pixelSize(), 14) << c.name;
        EXPECT_DOUBLE_EQ(SVKFFFont::pointSize(font), 14.0);
    }
    EXPECT_EQ(SVKFFFont::Bold, SVKFFFont::Bold);
    EXPECT_NE(SVKFFFont::Bold, SVKFFFont::Light);
}

// The once-flag lives for the process, so the first request is watched in a fresh one.
TEST(SVKFFFontDeathTest, WithoutTheTypefaceShippedTheFirstRequestLogsNoError)
{
    EXPECT_EXIT(requestFontsAndExit(), ::testing::ExitedWithCode(0), "");
}
