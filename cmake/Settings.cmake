# Build settings. Each is a CMake cache variable with a safe default and lands in the generated
# header <BuildSettings.h> as a constant of namespace svk::settings. No secret has a built-in value.

option(SVK_DEVELOPMENT "Development build: talks to the local sandbox back end" ON)

set(SVK_SETTING_LINES "")
# svk_setting(NAME "production default" "development default" "doc")
macro(svk_setting name prod dev doc)
  if(SVK_DEVELOPMENT)
    set(SVK_${name} "${dev}" CACHE STRING "${doc}")
  else()
    set(SVK_${name} "${prod}" CACHE STRING "${doc}")
  endif()
  string(APPEND SVK_SETTING_LINES "inline constexpr const char ${name}[] = R\"svk(${SVK_${name}})svk\";\n")
endmacro()

svk_setting(WEB_HOST "www.solvarkin.no" "www.solvarkin.test"
  "Host name of the insurer's public web site (begins with www.)")
svk_setting(EXCHANGE_RATE_URL "https://valuta.solvarkin.no/" "https://valuta.solvarkin.test/"
  "Address of the exchange-rate service")
svk_setting(BANK_APP_STORE_URL "itms-apps://apps.apple.com/no/app/solvarkin-bank/id1000000000"
  "itms-apps://apps.apple.com/no/app/solvarkin-bank/id1000000000"
  "Store page of the insurer's bank app, opened when the bank app is not installed")
svk_setting(ANALYTICS_ENDPOINT "https://analytics.solvarkin.no/matomo.php" "https://www.solvarkin.test/matomo.php"
  "Bulk tracking endpoint of the usage-analytics service (Matomo HTTP tracking API)")
svk_setting(ANALYTICS_SITE_ID "1" "1" "Site id of the app at the usage-analytics service")
svk_setting(ANALYTICS_QUEUE_LIMIT "10000" "10000"
  "Most usage events kept unsent (offline); beyond it the oldest are dropped")

# ClaimKit: numbers the chat dials, the roadside partner and the geocoder.
svk_setting(CUSTOMER_CENTER_NUMBER "21496000" "21496000"
  "Customer-service number dialled from the claims chat")
svk_setting(CUSTOMER_CENTER_ABROAD_NUMBER "+4721496000" "+4721496000"
  "Customer-service number for calls from abroad, international form")
svk_setting(SOS_INTERNATIONAL_NUMBER "+4522970000" "+4522970000"
  "Travel emergency-assistance number, international form")
svk_setting(FALCK_PRODUCTION_URL "https://case.roadside-partner.invalid/" "https://www.solvarkin.test/partner/"
  "Base address of the roadside partner's case API (production)")
svk_setting(FALCK_STAGING_URL "https://case-staging.roadside-partner.invalid/" "https://www.solvarkin.test/partner-staging/"
  "Base address of the roadside partner's case API (staging)")
svk_setting(FALCK_PARTNER_REFERENCE "DemoRSAVendorKey" "DemoRSAVendorKey"
  "The insurer's reference at the roadside partner (16 letters holding RSA, EPS or HPA)")
svk_setting(FALCK_PARTNER_KEY "DemoRSAVendorKey" "DemoRSAVendorKey"
  "The key the insurer identifies itself with at the roadside partner (supply the real one at build time)")
svk_setting(GEOCODER_URL "https://nominatim.openstreetmap.org/" "https://www.solvarkin.test/geocoder/"
  "Base address of a Nominatim-compatible geocoder (search and reverse)")
svk_setting(TILE_SERVER_URL "https://tiles.solvarkin.no/{z}/{x}/{y}.png" "https://www.solvarkin.test/tiles/map/{z}/{x}/{y}.png"
  "Address template of the maps' XYZ tile server, https only; {z}, {x} and {y} stand for a tile's zoom, column and row")

# Limits of answers from the network, by kind. A phone on a slow line (EDGE, a weak 3G cell) moves
# a few kilobytes a second; a stalled or endless answer must end in an error the customer can act on.
svk_setting(JSON_ANSWER_DEADLINE_SECONDS "120" "120"
  "Seconds a back-end request may take in all, answer included")
svk_setting(UPLOAD_ANSWER_DEADLINE_SECONDS "300" "300"
  "Seconds a photo upload may take in all, answer included (a few megabytes on a slow line)")
svk_setting(MINIMUM_ANSWER_SPEED_BYTES "64" "64"
  "Bytes a second an answer must bring on average, once it has begun, over each speed window")
svk_setting(MINIMUM_ANSWER_SPEED_WINDOW_SECONDS "30" "30"
  "Seconds of the window over which an answer's speed is measured")
svk_setting(JSON_ANSWER_LIMIT_BYTES "4194304" "4194304"
  "Largest JSON (or XML) answer of the back end taken, in bytes")
svk_setting(PAGE_ANSWER_LIMIT_BYTES "33554432" "33554432"
  "Largest web page, image or other resource taken for a web view or the shared session, in bytes")
svk_setting(TILE_ANSWER_DEADLINE_SECONDS "20" "20"
  "Seconds a map tile may take in all")
svk_setting(TILE_MINIMUM_SPEED_BYTES "512" "512"
  "Bytes a second a map tile must bring on average, once it has begun, over each tile speed window")
svk_setting(TILE_MINIMUM_SPEED_WINDOW_SECONDS "5" "5"
  "Seconds of the window over which a map tile's speed is measured")

set(SVK_SANDBOX_CA_DIR "${CMAKE_BINARY_DIR}/sandbox-ca" CACHE PATH
  "Folder with the sandbox's certificate authority (made by scripts/setup)")

if(SVK_DEVELOPMENT)
  set(SVK_DEVELOPMENT_VALUE true)
else()
  set(SVK_DEVELOPMENT_VALUE false)
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in"
               "${CMAKE_BINARY_DIR}/generated/BuildSettings.h" @ONLY)
# The app and ClaimKit read them; the platform does not (the tier check refuses it): the app hands
# each platform area its values at start.
set(SVK_SETTINGS_TARGET svk_settings)
set(SVK_SETTINGS_HEADER BuildSettings.h)
add_library(svk_settings INTERFACE)
target_include_directories(svk_settings INTERFACE "${CMAKE_BINARY_DIR}/generated")
