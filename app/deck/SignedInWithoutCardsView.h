#pragma once

#include <QWidget>

namespace platform {
class Button;
}

namespace svk {

// What the carousel shows in its place while a signed-in customer has no deck to show (none on
// disk, none fetched yet: CardStore::awaitsSignedInDeck): that he is signed in, that his cards
// cannot be fetched now and are tried again by themselves, and "Logg ut", which signs him out as the
// login card's "Logg ut" does. It never offers a sign-in. Main thread.
class SignedInWithoutCardsView : public QWidget {
    Q_OBJECT
public:
    static constexpr char OBJECT_NAME[] = "signedInWithoutCards";
    static constexpr char SIGN_OUT_BUTTON[] = "signOutButton";

    explicit SignedInWithoutCardsView(QWidget *parent = nullptr);

    platform::Button *signOutButton() const { return m_signOut; }

private:
    // Points: the margins around the text, the space between its parts, the heading's size.
    static constexpr int MARGIN = 30;
    static constexpr int SPACING = 20;
    static constexpr qreal HEADING_SIZE = 24;

    platform::Button *m_signOut;
};

} // namespace svk
