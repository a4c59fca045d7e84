// The fields of the messages between a batch and its workers: numbers of
// four or eight bytes as the machine holds them, and texts with their length
// before them. A message is taken from `at` on; false when it holds no more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Appends a number to a message.
inline void put_number(std::string& message, uint32_t value) {
    message.append(reinterpret_cast<const char*>(&value), sizeof value);
}
inline void put_number(std::string& message, uint64_t value) {
    message.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Takes a number from a message.
template <typename Number> bool take_number(const std::string& message, size_t& at, Number& value) {
    if (message.size() - at < sizeof value) return false;
    std::memcpy(&value, message.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

// Appends a text with its length before it.
inline void put_text(std::string& message, const std::string& text) {
    put_number(message, static_cast<uint32_t>(text.size()));
    message += text;
}

// Takes a text that has its length before it.
inline bool take_text(const std::string& message, size_t& at, std::string& text) {
    uint32_t length = 0;
    if (!take_number(message, at, length) || message.size() - at < length) return false;
    text.assign(message, at, length);
    at += length;
    return true;
}
