// FirebaseEventForm: the form in which the game's Firebase events reach the service.
//
// The game builds its events as texts ("adValue.CurrencyCode = USD", ", adValue.Value = 2500",
// ", Formate = Banner, Banner Ad Id = ca-app-pub-..."), which break the service's name rules:
// it would drop every one. `firebaseEventForm` keeps what they say in a form it keeps:
// - the event name is the event text made a valid name ("adValue_CurrencyCode_USD");
// - each "name = value" part of the parameter-name text and of the parameter-value text
//   (parts separated by commas) becomes one parameter: the part's name made a valid name,
//   its value as given (trimmed), a whole number as an integer ("adValue_Value" = 2500,
//   "Formate" = "Banner", "Banner_Ad_Id" = "ca-app-pub-...");
// - a text without " = " becomes one parameter: "parameter" (from the name text) or
//   "value" (from the value text) holding the text trimmed.
// Valid names: letters, digits and underscores (every other run of characters becomes one
// underscore; none at either end), starting with a letter ("e_" is put in front otherwise), not with a
// reserved prefix ("firebase_", "google_", "ga_": "rc_" is put in front), at most 40 characters. A parameter
// name that comes twice keeps its first value; text values are cut to the service's 100 characters; at most
// 25 parameters.
#pragma once

#include "platform/analytics/FirebaseAnalytics.h"

#include <string>
#include <vector>

struct FirebaseEvent {
    std::string name;
    std::vector<rc::analytics::Parameter> parameters;
};

/// `text` as a valid Firebase event or parameter name (see the header).
std::string firebaseName(const std::string& text);

FirebaseEvent firebaseEventForm(const std::string& eventName, const std::string& parameterName,
                                const std::string& parameterValue);
