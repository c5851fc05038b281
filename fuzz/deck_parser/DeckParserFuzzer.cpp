// Feeds arbitrary bytes to the card-deck parser and the deck's customer reader, and checks what a
// deck promises: every card it yields has a name, a system name, a priority of 0 or more and a
// valid address, and the same bytes give the same deck again.
#include "app/cards/CardConfigurationParser.h"
#include "app/cards/CardListComparator.h"
#include "app/session/UserModelParser.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "deck parser: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("SolvarkinDeckFuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const svk::CardList cards = svk::CardConfigurationParser::parse(bytes);
    for (const svk::CardPtr &card : cards) {
        check(card != nullptr, "a null card");
        check(!card->title().isEmpty() && !card->systemName().isEmpty(), "a card without name or system name");
        check(card->priority() >= 0, "a negative priority");
        check(card->cardURL().isValid(), "an invalid card address");
        check(!card->detailURL() || card->detailURL()->isValid(), "an invalid detail address");
    }
    check(svk::CardListComparator::isEqual(cards, svk::CardConfigurationParser::parse(bytes)), "two readings differ");
    const svk::UserModel user = svk::UserModelParser::parse(bytes);
    check(!user.partref().isEmpty() || user.kundeForhold().isEmpty(), "relations without a customer");
    return 0;
}
