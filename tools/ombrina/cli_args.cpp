/*
 * Splits command-line words from index `first` on into positional words and options known in
 * advance, then answers questions about them through Has, Value and Positional. A valued option
 * takes its value either inline after "=" or from the next word. "-o" stands for "--output", and a
 * dash followed by a digit is kept as a positional number. The free functions read whole strings
 * as numbers and fail on anything left over.
 */
#include "cli_args.h"

#include "xml/number_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

CliArgs::CliArgs(std::set<std::string> valued, std::set<std::string> flags)
    : valued_(std::move(valued)), flags_(std::move(flags)) {}

bool CliArgs::Parse(int argc, char** argv, int first, std::string& error) {
    for (int i = first; i < argc; ++i) {
        std::string word = argv[i];
        // A bare "--" fails the length test and then falls to the single-dash branch, which
        // reports it as unknown.
        if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
            std::string value;
            bool inlineValue = false;
            if (std::size_t eq = word.find('='); eq != std::string::npos) {
                value = word.substr(eq + 1);
                word = word.substr(0, eq);
                inlineValue = true;
            }
            const std::string name = word.substr(2);
            // A flag written with "=value" is not taken as a flag; unless the same name is also
            // valued, it ends as an unknown option.
            if (flags_.count(name) && !inlineValue) {
                present_.insert(name);
            } else if (valued_.count(name)) {
                if (!inlineValue) {
                    if (i + 1 >= argc) {
                        error = "option --" + name + " needs a value";
                        return false;
                    }
                    // The next word is taken whatever it starts with, so "--north -30" gives the
                    // value "-30".
                    value = argv[++i];
                }
                present_.insert(name);
                // A repeated option keeps its last value.
                values_[name] = value;
            } else {
                error = "unknown option " + word;
                return false;
            }
        } else if (word == "-o") {
            // "-o" is accepted only by commands that list "output" among their valued options.
            if (!valued_.count("output") || i + 1 >= argc) {
                error = "option -o needs a value";
                return false;
            }
            present_.insert("output");
            values_["output"] = argv[++i];
        } else if (word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9')) {
            error = "unknown option " + word;
            return false;
        } else {
            positional_.push_back(word);
        }
    }
    return true;
}

bool CliArgs::Has(const std::string& name) const { return present_.count(name) != 0; }

std::optional<std::string> CliArgs::Value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool ParseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // strtol skips leading blanks but stops at the first stray character, so "12x" fails here; the
    // range check matters where long is wider than int.
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

bool ParseDouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* end = nullptr;
    const double v = ParseCDouble(text.c_str(), &end);
    // Infinities and NaN are refused as well as trailing text.
    if (*end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParsePair(const std::string& text, char separator, double& a, double& b) {
    // The text is split at the first separator, so "3,4,5" fails because "4,5" is not one number.
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) return false;
    return ParseDouble(text.substr(0, at), a) && ParseDouble(text.substr(at + 1), b);
}
