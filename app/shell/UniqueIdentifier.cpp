/*
 * Makes the install identifier on the first request and afterwards answers the stored one. The
 * shared instance works on the standard user defaults, and its mutex makes the look-up and the
 * storing one step.
 */
#include "app/shell/UniqueIdentifier.h"

#include "app/shell/Constants.h"

#include <platform/defaults/UserDefaults.h>

#include <QRandomGenerator>

namespace svk {

namespace {
// The array's size counts the terminating null, hence the minus one.
constexpr int alphabetSize = sizeof(UniqueIdentifier::alphabet) - 1;
static_assert(alphabetSize == 62);

// A uniform draw below 62: bytes of 248 or more (248 = 4 x 62) are thrown away so that every
// character keeps exactly the same chance.
int uniformIndex()
{
    constexpr quint32 limit = 256 - 256 % alphabetSize;
    for (;;) {
        // Each 32-bit word offers four bytes, and a new one is drawn only if all four are
        // rejected. Byte 130 gives index 6, the letter "g".
        const quint32 word = QRandomGenerator::system()->generate();
        for (int shift = 0; shift < 32; shift += 8) {
            const quint32 byte = (word >> shift) & 0xFF;
            if (byte < limit)
                return int(byte % alphabetSize);
        }
    }
}
} // namespace

UniqueIdentifier &UniqueIdentifier::sharedInstance()
{
    static UniqueIdentifier instance(platform::UserDefaults::standard());
    return instance;
}

UniqueIdentifier::UniqueIdentifier(platform::UserDefaults &defaults)
    : m_defaults(defaults)
{
}

QString UniqueIdentifier::get()
{
    const QString key = QString::fromLatin1(Constants::UserDefaultsKeys::UNIQUE_IDENTIFIER);
    // Held from the look-up to the write; otherwise two first callers could each make an
    // identifier and one would return a value that was then overwritten.
    std::lock_guard lock(m_mutex);
    if (const auto stored = m_defaults.stringForKey(key))
        return *stored;
    const QString identifier = generateIdentifier();
    m_defaults.setString(identifier, key);
    m_defaults.synchronize();
    return identifier;
}

QString UniqueIdentifier::generateIdentifier()
{
    QString identifier;
    identifier.reserve(length);
    for (int i = 0; i < length; ++i)
        identifier.append(QLatin1Char(alphabet[uniformIndex()]));
    return identifier;
}

} // namespace svk
