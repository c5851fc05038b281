#pragma once

// Names of the app-wide notifications on the default notification centre. Poster and observer
// both use these constants: a misspelt name is silently never delivered.
namespace svk::Notification {
// The userInfo key under which a notification carries its object.
inline constexpr char OBJECT_KEY[] = "object";
// The userInfo key under which a notification carries the sign-in it belongs to: the generation
// (SignInGeneration) of the forced logout's change ("tokeninvalidated"), or of the sign-in a travel
// card was asked under ("REISEKORT_RETRIEVED").
inline constexpr char SIGN_IN_KEY[] = "signIn";
inline constexpr char COULD_NOT_RETRIEVE_TOKEN[] = "COULD_NOT_RETRIEVE_TOKEN";
inline constexpr char LOGIN_SUCCESS[] = "loginsuccess";
inline constexpr char LOGOUT_EVENT[] = "logoutevent";
inline constexpr char TOKEN_DELETED_FINISHED[] = "tokendeletedfinished";
inline constexpr char TOKEN_INVALIDATED[] = "tokeninvalidated";
inline constexpr char TOKEN_CREATED[] = "tokencreated";
inline constexpr char LOGOUT_ALERT_DISPLAYED[] = "LOGOUT_ALERT_DISPLAYED";
inline constexpr char NEW_CARD_CONFIG_AVAILABLE[] = "NEW_CARD_CONFIG_AVAILABLE";
// The object is the decoded travel-card data; it belongs to the sign-in under SIGN_IN_KEY.
inline constexpr char REISEKORT_RETRIEVED[] = "REISEKORT_RETRIEVED";
// The object is the customer's country as text, or nothing.
inline constexpr char LOCATION_UPDATE[] = "LOCATION_UPDATE";
inline constexpr char USER_UPDATED[] = "USER_UPDATED";
} // namespace svk::Notification
