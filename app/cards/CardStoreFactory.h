#pragma once

#include "app/cards/Card.h"
#include "app/cards/CardConfigurationFileHandler.h"
#include "app/session/UserModel.h"

#include <platform/bundle/Bundle.h>
#include <platform/net/HttpResponse.h>
#include <platform/net/NetError.h>

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace svk {

// Makes the card list for the card store: from the deck file of the signed-in state (the signed-out
// deck restored from the bundle's copy when missing), and from the back end (after a session ping
// when signed in). A fetched deck goes to the store and its customer to the user manager on the
// main queue, and onto disk for the next start. A deck that contradicts the signed-in state forces
// a logout. Failures are logged; file failures are reported as FS01 to FS03.
// Replies are handled on the URL session's callback thread; several fetches may run at once.
class CardStoreFactory : public std::enable_shared_from_this<CardStoreFactory> {
public:
    // Receives a fetched, non-empty card list on the main queue (the owning store sets it, and sets
    // an empty one before it goes; both on the main thread, where it is read).
    using Handover = std::function<void(CardList cards)>;

    static std::shared_ptr<CardStoreFactory> create(
        std::shared_ptr<CardConfigurationFileHandler> fileHandler = std::make_shared<CardConfigurationFileHandler>());
    virtual ~CardStoreFactory() = default;

    void setHandover(Handover handover);
    CardConfigurationFileHandler &cardConfigurationFileHandler() { return *m_fileHandler; }

    virtual CardList createCardsFromFile(bool loggedIn);
    virtual void createCardsFromService(bool loggedIn);
    virtual void hentKortstokk(bool loggedIn);
    virtual void deleteInnloggetKortstokk();

    void renewSessionBeforeRetrievingKortstokk(std::optional<platform::NetError> error);
    void hentKortstokkCompletionHandler(bool loggedIn, std::optional<QByteArray> data,
                                        std::optional<platform::HttpResponse> response,
                                        std::optional<platform::NetError> error);

    // The deck's address: "?platform=iOS", and "&appVersion=" with the bundle's short version.
    static QUrl kortstokkAddress(const platform::Bundle &bundle = platform::Bundle::main());
    // Signed in and no customer reference, or signed out with one.
    static bool contradictsState(bool loggedIn, const UserModel &user);

protected:
    explicit CardStoreFactory(std::shared_ptr<CardConfigurationFileHandler> fileHandler);

private:
    std::shared_ptr<CardConfigurationFileHandler> m_fileHandler;
    std::shared_ptr<Handover> m_handover; // replaced whole; read on the main queue
};

} // namespace svk
