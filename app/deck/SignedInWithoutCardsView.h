#pragma once

#include <QWidget>

namespace platform {
class ActivityIndicator;
class Button;
class Label;
} // namespace platform

namespace svk {

// What the carousel shows in its place while a signed-in customer has no deck to show (none on
// disk, none fetched yet: CardStore::awaitsSignedInDeck): that he is signed in; that his cards are
// being fetched, with the kit's activity indicator, until a fetch of his sign-in has failed
// (CardStore::signedInDeckFetchFailed), and from then that they cannot be fetched now and are tried
// again by themselves; and "Logg ut", which signs him out as the login card's "Logg ut" does. It
// never offers a sign-in. Main thread.
class SignedInWithoutCardsView : public QWidget {
    Q_OBJECT
public:
    static constexpr char OBJECT_NAME[] = "signedInWithoutCards";
    static constexpr char SIGN_OUT_BUTTON[] = "signOutButton";

    explicit SignedInWithoutCardsView(QWidget *parent = nullptr);

    static constexpr char MESSAGE[] = "signedInMessage";
    static constexpr char ACTIVITY_INDICATOR[] = "signedInActivityIndicator";
    static constexpr char FETCHING_TEXT[] = "Henter kortene dine …";
    static constexpr char FAILED_TEXT[] = "Kortene dine kan ikke hentes akkurat nå. Vi prøver igjen av oss selv, "
                                          "og viser dem så snart de kommer.";

    platform::Button *signOutButton() const { return m_signOut; }
    // What it says of the cards: being fetched (the indicator running), or, once a fetch of the
    // sign-in has failed, that they cannot be fetched now.
    void setFetchFailed(bool failed);
    bool fetchFailed() const { return m_failed; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Points: the margins around the text, the space between its parts, the heading's size.
    static constexpr int MARGIN = 30;
    static constexpr int SPACING = 20;
    static constexpr qreal HEADING_SIZE = 24;

    // The indicator runs while the view shows and the cards are being fetched.
    void runIndicator();

    platform::Label *m_message;
    platform::ActivityIndicator *m_indicator;
    platform::Button *m_signOut;
    bool m_failed = false;
};

} // namespace svk
