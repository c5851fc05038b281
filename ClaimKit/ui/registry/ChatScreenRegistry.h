#pragma once

#include "platform/ui/NavigationController.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace ck {

class GenericMessageContentView;
class IncidentReporter;
class ModalEventViewControllerType;

// The screens and content views that chat events name by their content identifier: a modal event
// names the screen it opens, an operator message or status card the content view that draws it.
// Each screen folder registers what it offers in its install function, and
// installClaimKitScreens() (ui/entry) calls them all. An entry is typed: a screen that is no
// modal screen, or a view that is no content view, does not compile. A modal screen is made for
// the claim under way, which the chat hands over: a screen that reads or fills the claim takes its
// reporter in its constructor. The engine keeps the names; only the screens know this registry.
// Main thread only.
class ChatScreenRegistry {
public:
    // A new modal screen in the navigation controller it is presented in.
    struct ModalScreen {
        std::unique_ptr<platform::NavigationController> navigation;
        ModalEventViewControllerType *screen = nullptr; // the navigation controller's root
    };
    using ModalFactory = std::function<ModalScreen(IncidentReporter &reporter)>;
    using ContentViewFactory = std::function<GenericMessageContentView *()>;
    using PresentationStyle = platform::ViewController::ModalPresentationStyle;

    static ChatScreenRegistry &shared();

    // `Screen` opened as the root of a navigation controller with `style`; made with the claim's
    // reporter when it takes one.
    template <class Screen>
    void registerModal(const QString &name, PresentationStyle style = PresentationStyle::FullScreen)
    {
        static_assert(std::is_base_of_v<platform::ViewController, Screen>
                      && std::is_base_of_v<ModalEventViewControllerType, Screen>);
        registerModal(name, [style](IncidentReporter &reporter) {
            std::unique_ptr<Screen> screen;
            if constexpr (std::is_constructible_v<Screen, IncidentReporter &>)
                screen = std::make_unique<Screen>(reporter);
            else
                screen = std::make_unique<Screen>();
            ModalEventViewControllerType *modal = screen.get();
            auto navigation = std::make_unique<platform::NavigationController>(std::move(screen));
            navigation->setModalPresentationStyle(style);
            return ModalScreen{std::move(navigation), modal};
        });
    }
    void registerModal(const QString &name, ModalFactory factory);

    // `View` made with `new View`, or with `factory` when the view is laid out by one.
    template <class View>
    void registerContentView(const QString &name)
    {
        static_assert(std::is_base_of_v<GenericMessageContentView, View>);
        registerContentView(name, [] { return new View; });
    }
    void registerContentView(const QString &name, ContentViewFactory factory);

    bool hasModal(const QString &name) const { return m_modals.contains(name); }
    bool hasContentView(const QString &name) const { return m_contentViews.contains(name); }
    // A new screen for the claim of `reporter`, or a new view (without parent); none for a name
    // that is not registered.
    std::optional<ModalScreen> makeModal(const QString &name, IncidentReporter &reporter) const;
    GenericMessageContentView *makeContentView(const QString &name) const;

    // The registered names, sorted.
    QStringList modalNames() const;
    QStringList contentViewNames() const;

private:
    QHash<QString, ModalFactory> m_modals;
    QHash<QString, ContentViewFactory> m_contentViews;
};

} // namespace ck
