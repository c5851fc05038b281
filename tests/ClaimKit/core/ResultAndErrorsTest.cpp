/*
 * Pins down the value-or-error type and the error types it carries. The Result test builds both
 * outcomes, passes them through map and flatMap, and captures a thrown RequestError as a failure.
 * The other tests turn HTTP statuses and platform errors into typed errors and check the text they
 * yield. RequestError wraps those inner errors, so such a description is a prefix followed by the
 * inner error's own text. The tests share no state.
 */
#include <ClaimKit/core/RequestError.h>
#include <ClaimKit/core/Result.h>

#include <gtest/gtest.h>

using namespace ck;

TEST(Result, AccessorsMapFlatMapAndResolve)
{
    using R = Result<int, RequestError>;
    const R success = R::success(1);
    EXPECT_TRUE(success.isSuccess());
    EXPECT_EQ(success.value(), 1);
    // value() and error() are both optional-like: the one that does not apply is empty, so either
    // can be probed without throwing.
    EXPECT_FALSE(success.error());

    const R failure = R::failure(RequestError::httpResponse(HTTPResponseError::fromStatusCode(503)));
    EXPECT_FALSE(failure.isSuccess());
    EXPECT_FALSE(failure.value());
    // resolve() turns a stored error back into an exception. ADD_FAILURE is needed because a
    // resolve() that returned normally would otherwise let the test pass.
    try {
        failure.resolve();
        ADD_FAILURE() << "resolve() of a failure must throw";
    } catch (const RequestError &error) {
        EXPECT_EQ(error, *failure.error());
    }

    // The counter shows that neither callable runs on a failure; the original error is passed
    // along unchanged.
    int calls = 0;
    const auto mapped = failure.map([&](int v) { ++calls; return v * 2; });
    const auto flat = failure.flatMap([&](int v) { ++calls; return R::success(v); });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(mapped.error(), failure.error());
    EXPECT_EQ(flat.error(), failure.error());

    // map may change the value type: 1 becomes 2 and then the string "2". flatMap takes a callable
    // that itself returns a Result, so a success can still end as a failure.
    EXPECT_EQ(success.map([](int v) { return QString::number(v + 1); }).value(), QStringLiteral("2"));
    EXPECT_EQ(success.flatMap([](int) { return R::failure(RequestError::tokenParseError()); }).error(),
              RequestError::tokenParseError());
    // A RequestError thrown inside the callable becomes the failure instead of reaching the
    // caller. The explicit int return type matters, since a lambda that only throws would deduce
    // void.
    const auto raising = success.map([](int) -> int { throw RequestError::invalidRequest(); });
    EXPECT_EQ(raising.error(), RequestError::invalidRequest());

    int runs = 0;
    // from() runs its callable at once and exactly once, before anyone reads the value.
    const auto computed = R::from([&] { ++runs; return 5; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(computed.value(), 5);
    EXPECT_EQ(R::from([]() -> int { throw RequestError::invalidRequest(); }).error(), RequestError::invalidRequest());

    EXPECT_EQ(R::success(1), R::success(1));
    EXPECT_NE(R::success(1), R::success(2));
    EXPECT_EQ(failure, failure);
    EXPECT_NE(R::success(1), R::failure(RequestError::invalidRequest()));
}

TEST(HTTPResponseError, StatusCodesMapToCasesAndDescriptions)
{
    // The rows sit on both sides of each range edge: 399/400, 499/500 and 599/600. 400, 401 and
    // 404 have kinds of their own, while 403 and 499 share ClientError. Zero means an invalid
    // response, yet a negative status is merely unspecified.
    const struct {
        int status;
        HTTPResponseError::Kind kind;
        const char *description;
    } cases[] = {
        {0, HTTPResponseError::Kind::InvalidResponse, "The URLResponse was invalid"},
        {200, HTTPResponseError::Kind::UnspecifiedError, "Unspecified HTTP Status Code: 200"},
        {399, HTTPResponseError::Kind::UnspecifiedError, "Unspecified HTTP Status Code: 399"},
        {400, HTTPResponseError::Kind::BadRequest, "400 - Bad Request"},
        {401, HTTPResponseError::Kind::Unauthorized, "401 - Unauthorized"},
        {403, HTTPResponseError::Kind::ClientError, "403 - Client Error"},
        {404, HTTPResponseError::Kind::NotFound, "404 - Not Found"},
        {499, HTTPResponseError::Kind::ClientError, "499 - Client Error"},
        {500, HTTPResponseError::Kind::ServerError, "500 - Server Error"},
        {599, HTTPResponseError::Kind::ServerError, "599 - Server Error"},
        {600, HTTPResponseError::Kind::UnspecifiedError, "Unspecified HTTP Status Code: 600"},
        {-3, HTTPResponseError::Kind::UnspecifiedError, "Unspecified HTTP Status Code: -3"},
    };
    for (const auto &c : cases) {
        const auto error = HTTPResponseError::fromStatusCode(c.status);
        EXPECT_EQ(error.kind(), c.kind) << c.status;
        EXPECT_EQ(error.description(), QString::fromLatin1(c.description)) << c.status;
    }
    // Comparing kinds alone would merge statuses that share one, as 403 and 499 do above, so the
    // code must count too.
    EXPECT_FALSE(HTTPResponseError::fromStatusCode(403) == HTTPResponseError::fromStatusCode(405));
}

TEST(RequestError, TransportCodesDescriptionsAndEquality)
{
    const PlatformError timeout{"NSURLErrorDomain", -1001, "Tidsavbrudd"};
    const PlatformError offline{"NSURLErrorDomain", -1009, "Ingen nettforbindelse"};
    const PlatformError cancelled{"NSURLErrorDomain", -999, "Avbrutt"};
    // A timeout drops the platform error, so its description is fixed text. The offline case keeps
    // the platform's message and appends it, which is why Norwegian text shows up in the
    // description below.
    EXPECT_EQ(URLErrorDomainError::fromError(timeout).kind(), URLErrorDomainError::Kind::RequestTimeout);
    EXPECT_FALSE(URLErrorDomainError::fromError(timeout).error());
    EXPECT_EQ(URLErrorDomainError::fromError(offline).kind(), URLErrorDomainError::Kind::NetworkError);
    EXPECT_EQ(URLErrorDomainError::fromError(cancelled).kind(), URLErrorDomainError::Kind::UnspecifiedULRDomainError);

    EXPECT_EQ(RequestError::dataTaskError(URLErrorDomainError::fromError(timeout)).description(),
              "DataTaskWithRequest failed with error: The Request timed out");
    EXPECT_EQ(RequestError::dataTaskError(URLErrorDomainError::fromError(offline)).description(),
              "DataTaskWithRequest failed with error: Network Error: Ingen nettforbindelse");
    EXPECT_TRUE(URLErrorDomainError::fromError(cancelled).description().startsWith("Unspecified URLError: "));
    EXPECT_EQ(RequestError::httpResponse(HTTPResponseError::fromStatusCode(404)).description(),
              "Response Validation failed with error: 404 - Not Found");
    // Absent data and empty data are different errors: nullopt reads as nil, an empty array
    // reports its length 0, and ten bytes leave nothing after the prefix.
    EXPECT_EQ(RequestError::badData(std::nullopt).description(), "Bad Data: Data was nil");
    EXPECT_EQ(RequestError::badData(QByteArray()).description(), "Bad Data: Data had length less than 1 (0)");
    EXPECT_EQ(RequestError::badData(QByteArray(10, 'x')).description(), "Bad Data: ");
    EXPECT_EQ(RequestError::modelJSONParsingError("").description(), "Failed to parse model from json. ");
    EXPECT_EQ(RequestError::invalidRequest().description(), "Invalid request. URLRequest could not be constructed");
    EXPECT_EQ(RequestError::tokenParseError().description(), "Failed to parse token");

    EXPECT_EQ(RequestError::tokenParseError(), RequestError::tokenParseError());
    EXPECT_NE(RequestError::invalidRequest(), RequestError::tokenParseError());
    EXPECT_NE(RequestError::badData(std::nullopt), RequestError::badData(QByteArray()));
    EXPECT_TRUE(RequestError::dataTaskError(URLErrorDomainError::fromError(timeout)).isDataTaskError());
    EXPECT_FALSE(RequestError::httpResponse(HTTPResponseError::fromStatusCode(503)).isDataTaskError());
}
