// A small command-line parser: positional words and "--name value" options, each option known in
// advance so that a mistyped one is reported rather than ignored.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CliArgs {
public:
    // `valued` options take the next word as their value; `flags` take none.
    CliArgs(std::set<std::string> valued, std::set<std::string> flags);

    // False with `error` set for an unknown option or a missing value.
    bool Parse(int argc, char** argv, int first, std::string& error);

    const std::vector<std::string>& Positional() const { return positional_; }
    bool Has(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;

private:
    std::set<std::string> valued_;
    std::set<std::string> flags_;
    std::map<std::string, std::string> values_;
    std::set<std::string> present_;
    std::vector<std::string> positional_;
};

// Strict number parsing in the C locale: the whole text must be the number.
bool ParseInt(const std::string& text, int& value);
bool ParseDouble(const std::string& text, double& value);
// "X,Y" pairs and "WxH" sizes.
bool ParsePair(const std::string& text, char separator, double& a, double& b);
