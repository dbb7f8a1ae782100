// JSON parsing that remembers the line of every value, for error lines that say where.
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/pack.h"

namespace ft {

LoadError::LoadError(std::string file, int line, std::string objectPath, std::string field,
                     std::string message)
    : std::runtime_error([&] {
        std::string s = file;
        if (line > 0) s += ":" + std::to_string(line);
        if (!objectPath.empty()) s += ": " + objectPath;
        if (!field.empty()) s += ": field '" + field + "'";
        s += ": " + message;
        return s;
      }()),
      file_(std::move(file)),
      line_(line),
      objectPath_(std::move(objectPath)),
      field_(std::move(field)),
      message_(std::move(message)) {}

int ParsedJson::lineOf(std::string_view pointer) const {
  std::string p(pointer);
  for (;;) {
    auto it = lines.find(p);
    if (it != lines.end()) return it->second;
    auto slash = p.find_last_of('/');
    if (slash == std::string::npos) return lines.empty() ? 0 : lines.begin()->second;
    p.resize(slash);
  }
}

namespace {

// A character iterator that remembers how far the parser has read.
struct CountingIterator {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* p = nullptr;
  const char** furthest = nullptr;
  reference operator*() const { return *p; }
  CountingIterator& operator++() {
    ++p;
    if (p > *furthest) *furthest = p;
    return *this;
  }
  CountingIterator operator++(int) {
    auto c = *this;
    ++*this;
    return c;
  }
  bool operator==(const CountingIterator& o) const { return p == o.p; }
};

class LineHandler : public nlohmann::json_sax<json> {
 public:
  LineHandler(std::string_view text, const char** furthest, ParsedJson& out)
      : begin_(text.data()), furthest_(furthest), out_(out) {}

  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override { return value(v); }
  bool number_float(number_float_t v, const string_t&) override { return value(v); }
  bool string(string_t& v) override { return value(v); }
  bool binary(binary_t&) override { return value(nullptr); }
  bool start_object(std::size_t) override {
    json* slot = place(json::object());
    if (!slot) return false;
    stack_.push_back({slot, pointer_, {}, 0});
    return true;
  }
  bool key(string_t& k) override {
    Frame& f = stack_.back();
    if (f.value->contains(k)) {
      duplicate_ = k;
      return false;
    }
    f.key = k;
    return true;
  }
  bool end_object() override { return pop(); }
  bool start_array(std::size_t) override {
    json* slot = place(json::array());
    if (!slot) return false;
    stack_.push_back({slot, pointer_, {}, 0});
    return true;
  }
  bool end_array() override { return pop(); }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& ex) override {
    error_ = ex.what();
    // nlohmann's message starts with "[json.exception.parse_error.101] parse error at line L, column C: "
    if (auto colon = error_.find(": ");
        colon != std::string::npos && error_.find("parse error") != std::string::npos)
      error_ = error_.substr(colon + 2);
    (void)token;
    return false;
  }

  int currentLine() const {
    int line = 1;
    for (const char* c = begin_; c < *furthest_; ++c)
      if (*c == '\n') ++line;
    return line;
  }
  std::string error_;
  std::string duplicate_;
  json root;

 private:
  struct Frame {
    json* value;
    std::string pointer;
    std::string key;
    std::size_t index;
  };

  json* place(json v) {
    int line = lineAtFurthest();
    if (stack_.empty()) {
      root = std::move(v);
      pointer_ = "";
      out_.lines[""] = line;
      return &root;
    }
    Frame& f = stack_.back();
    json* slot;
    if (f.value->is_object()) {
      pointer_ = f.pointer + "/" + jsonPointerToken(f.key);
      slot = &(*f.value)[f.key];
      *slot = std::move(v);
    } else {
      pointer_ = f.pointer + "/" + std::to_string(f.index++);
      f.value->push_back(std::move(v));
      slot = &f.value->back();
    }
    out_.lines[pointer_] = line;
    return slot;
  }
  bool value(json v) { return place(std::move(v)) != nullptr; }
  bool pop() {
    stack_.pop_back();
    return true;
  }
  int lineAtFurthest() {
    // Count lines incrementally: the parser only moves forward.
    for (; scanned_ < *furthest_; ++scanned_)
      if (*scanned_ == '\n') ++line_;
    return line_;
  }

  const char* begin_;
  const char** furthest_;
  ParsedJson& out_;
  std::vector<Frame> stack_;
  std::string pointer_;
  const char* scanned_ = begin_;
  int line_ = 1;
};

}  // namespace

std::string jsonPointerToken(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

ParsedJson parseJson(std::string_view text, std::string origin) {
  ParsedJson out;
  out.origin = std::move(origin);
  const char* furthest = text.data();
  LineHandler h(text, &furthest, out);
  CountingIterator first{text.data(), &furthest};
  CountingIterator last{text.data() + text.size(), &furthest};
  bool ok = json::sax_parse(first, last, &h);
  if (!ok) {
    int line = h.currentLine();
    if (!h.duplicate_.empty())
      throw LoadError(out.origin, line, "", h.duplicate_, "the key appears twice in the same object");
    throw LoadError(out.origin, line, "", "",
                    "broken JSON: " + (h.error_.empty() ? "unexpected end" : h.error_));
  }
  out.value = std::move(h.root);
  return out;
}

ParsedJson parseJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LoadError(file.string(), 0, "", "", "cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return parseJson(ss.str(), file.string());
}

}  // namespace ft
