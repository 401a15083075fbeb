#pragma once
// JSON written field by field, as zorvan-cli prints it: texts decoded as the
// windows show them, numbers in the shortest form that reads back to the
// same bits.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "data/encoding.h"

namespace zorvan {

// Writes JSON objects and arrays field by field; commas come by themselves.
class Json {
  public:
    // Forms the text in memory only.
    Json() = default;
    // Hands the text to stream as it is formed.
    explicit Json(std::ostream& stream) : stream_(&stream) {}
    ~Json() { Flush(); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;

    // Hands what is formed so far to the stream once it has grown, so that
    // the text of a long diary is never held whole.
    void FlushSometimes() {
        if (out.size() >= kChunk) Flush();
    }
    void Flush() {
        if (!stream_) return;
        stream_->write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    }
    const std::string& Text() const { return out; }
    void Clear() {
        out.clear();
        first_ = true;
        afterKey_ = false;
    }
    // A value formed by another Json.
    void Value(const std::string& json) {
        Separate();
        out += json;
    }
    // Bytes outside the JSON text.
    void Raw(const char* bytes) { out += bytes; }

    void Open(char bracket) {
        Separate();
        out += bracket;
        first_ = true;
    }
    void Close(char bracket) {
        out += bracket;
        first_ = false;
    }
    void Key(const char* key) {
        Separate();
        out += '"';
        out += key;
        out += "\":";
        afterKey_ = true;
    }
    void Text(std::string_view bytes) {
        Separate();
        const std::string text = DecodeToUtf8(bytes);
        out += '"';
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                static const char* hex = "0123456789abcdef";
                static const char* named = "btn\0fr"; // \b \t \n (\v) \f \r
                if (c >= 8 && c <= 13 && named[c - 8]) {
                    out += '\\';
                    out += named[c - 8];
                } else {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
    }
    void Int(int32_t v) {
        Separate();
        out += std::to_string(v);
    }
    void Null() {
        Separate();
        out += "null";
    }
    void Bool(bool v) {
        Separate();
        out += v ? "true" : "false";
    }
    // The shortest text that reads back to the same bits; JSON has no NaN or
    // infinity, so those are null.
    template <class F> void Float(F v) {
        Separate();
        if (!std::isfinite(v)) {
            out += "null";
            return;
        }
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, r.ptr);
    }
    template <class T> void Field(const char* key, const T& value) {
        Key(key);
        Put(value);
    }

  private:
    static constexpr size_t kChunk = 1 << 16;
    std::ostream* stream_ = nullptr;
    std::string out;

    void Put(std::string_view v) { Text(v); }
    void Put(int32_t v) { Int(v); }
    void Put(bool v) { Bool(v); }
    void Put(float v) { Float(v); }
    void Put(double v) { Float(v); }
    void Separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!first_) out += ',';
        first_ = false;
    }
    bool first_ = true;
    bool afterKey_ = false;
};

} // namespace zorvan
