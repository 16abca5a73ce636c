/*
 * Turns the body of a reverse look-up into a GeocodeResult, and an Address into a map. Parsing
 * stops at the first problem and returns an error result with an empty address. A field the answer
 * lacks is no error: it stays empty, and toVariantMap then leaves it out.
 */
#include "platform/services/Geocoder.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace platform {

namespace {

GeocodeResult failure(const QString& message) {
    GeocodeResult r;
    r.isError = true;
    r.errorMessage = message;
    return r;
}

// The first of the keys that holds a non-empty text.
QString firstText(const QJsonObject& o, std::initializer_list<const char*> keys) {
    // The order of the keys is their preference. A missing key, or a value that is not a string,
    // reads as empty text and is passed over like blank text.
    for (const char* k : keys) {
        const QString v = o.value(k).toString().trimmed();
        if (!v.isEmpty())
            return v;
    }
    return {};
}

} // namespace

QVariantMap Address::toVariantMap() const {
    QVariantMap m;
    const std::pair<const char*, const QString*> fields[] = {{"countryCode", &countryCode},
                                                             {"region", &region},
                                                             {"regionDetail", &regionDetail},
                                                             {"city", &city},
                                                             {"street", &street},
                                                             {"streetDetail", &streetDetail}};
    for (const auto& [key, value] : fields)
        if (!value->isEmpty())
            m.insert(key, *value);
    return m;
}

GeocodeResult parseReverseGeocodeAnswer(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return failure("The address answer is not a JSON object.");
    const QJsonObject o = doc.object();
    // Checked before the address, so an answer with both is an error. An "error" of null also
    // lands here and gets the default message.
    if (o.contains("error")) {
        const QJsonValue e = o.value("error");
        // Some servers send {"error": {"code": .., "message": ..}}.
        const QString message = e.isObject() ? e.toObject().value("message").toString() : e.toString();
        return failure(message.isEmpty() ? QString("No address found.") : message);
    }
    if (!o.value("address").isObject())
        return failure("The answer holds no address.");
    const QJsonObject a = o.value("address").toObject();
    GeocodeResult r;
    r.address.countryCode = firstText(a, {"country_code"}).toUpper();
    r.address.region = firstText(a, {"state"});
    r.address.regionDetail = firstText(a, {"county", "state_district"});
    // With an empty "city", no "town" and "village" set to "Ely", the result is "Ely".
    r.address.city = firstText(a, {"city", "town", "village"});
    r.address.street = firstText(a, {"road"});
    r.address.streetDetail = firstText(a, {"house_number"});
    return r;
}

} // namespace platform
