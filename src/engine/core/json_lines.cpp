// JSON parsing that remembers the line of every value, for error lines that say where.
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/log.h"
#include "platform/pack.h"

namespace ft {

LoadError::LoadError(std::string file, int line, std::string objectPath, std::string field,
                     std::string message)
    : std::runtime_error([&] {
        // One line whatever the names, keys and values from the file hold.
        std::string s = log::oneLine(file);
        if (line > 0) s += ":" + std::to_string(line);
        if (!objectPath.empty()) s += ": " + log::oneLine(objectPath);
        if (!field.empty()) s += ": field '" + log::oneLine(field) + "'";
        s += ": " + log::oneLine(message);
        return s;
      }()),
      file_(std::move(file)),
      line_(line),
      objectPath_(std::move(objectPath)),
      field_(std::move(field)),
      message_(std::move(message)) {}

namespace {

// One token of a JSON pointer ("a~1b" is the key "a/b").
std::string unescapeToken(std::string_view t) {
  // A single pass from left to right, so an unescaped character is not read again: "~01" gives '~'
  // and then '1', which is "~1" and not "/".
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    // A '~' at the end, or before anything but 0 or 1, is kept as it stands.
    if (t[i] == '~' && i + 1 < t.size() && (t[i + 1] == '0' || t[i + 1] == '1')) {
      out += t[i + 1] == '0' ? '~' : '/';
      ++i;
    } else {
      out += t[i];
    }
  }
  return out;
}

}  // namespace

// Walks the pointer one token at a time from node 0, the root. When a token leads nowhere, the
// walk stops and the line of the deepest value reached is returned, so a missing key reports the
// object that lacks it.
int ParsedJson::lineOf(std::string_view pointer) const {
  if (lines.line.empty()) return 0;
  int node = 0;
  std::size_t pos = 0;
  while (pos < pointer.size() && pointer[pos] == '/') {
    std::size_t next = pointer.find('/', pos + 1);
    if (next == std::string_view::npos) next = pointer.size();
    std::string_view token = pointer.substr(pos + 1, next - pos - 1);
    pos = next;
    // Members are tried before indexes, so an object key made of digits is found as a key. Arrays
    // have no entries here and fall through to the number below.
    if (auto m = lines.members.find(std::pair<int, std::string>(node, unescapeToken(token)));
        m != lines.members.end()) {
      node = m->second;
      continue;
    }
    std::size_t index = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
    if (ec != std::errc() || end != token.data() + token.size()) break;
    // Not every element is in `items`, so look for the last noted one at or before the index. In
    // [1, 2, 3] on one line only element 0 is noted, and "/2" lands on it.
    auto it = lines.items.upper_bound({node, index});
    if (it == lines.items.begin()) break;
    --it;
    // The entry before may belong to another node, which means that this node has no noted element
    // to go by.
    if (it->first.first != node) break;
    if (it->first.second != index) return lines.line[it->second];  // a scalar on the line of one before
    node = it->second;
  }
  return lines.line[node];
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
  // Shared by all copies of the iterator: the parser copies iterators freely, and the handler has
  // to see the progress of whichever copy is ahead.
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

// Builds the value tree and the line table in one go from the parser's events. A callback that
// returns false ends the parse, with the reason left in error_ or duplicate_ for parseJson to
// throw.
class LineHandler : public nlohmann::json_sax<json> {
 public:
  LineHandler(std::string_view text, const char** furthest, ParsedJson& out)
      : begin_(text.data()), furthest_(furthest), out_(out) {}

  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override { return value(v); }
  bool number_float(number_float_t v, const string_t& text) override {
    if (!std::isfinite(v)) {
      error_ = "the number " + text + " is out of range";
      return false;
    }
    return value(v);
  }
  bool string(string_t& v) override { return value(v); }
  // JSON text has no binary values; the override is there because the base class declares it pure
  // virtual.
  bool binary(binary_t&) override { return value(nullptr); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& k) override {
    Frame& f = stack_.back();
    // Checked here because place() would simply overwrite the earlier value. The key then waits in
    // the frame until its value arrives.
    if (f.value->contains(k)) {
      duplicate_ = k;
      return false;
    }
    f.key = k;
    return true;
  }
  bool end_object() override { return pop(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return pop(); }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& ex) override {
    error_ = ex.what();
    // nlohmann's message starts with "[json.exception.parse_error.101] parse error at line L, column C: "
    if (auto colon = error_.find(": ");
        colon != std::string::npos && error_.find("parse error") != std::string::npos)
      error_ = error_.substr(colon + 2);
    else if (error_.starts_with("[json.exception.") && error_.find("] ") != std::string::npos)
      error_ = error_.substr(error_.find("] ") + 2);  // "number overflow parsing '1e400'"
    (void)token;
    return false;
  }

  // Counts from the start of the text on each call, which is fine for its one use after a failed
  // parse; lineAtFurthest is the incremental version for use during it.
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
  // An array or object still being read. `value` points into the tree and stays valid because only
  // the innermost open container grows; its parent gets no new element until this frame is popped.
  struct Frame {
    json* value;
    int node;
    std::string key;
    std::size_t index = 0;
    int lastLine = 0;              // arrays: the line of the last element kept
    bool lastWasContainer = true;  // arrays: the element before was an array or an object
  };

  bool open(json v) {
    // Tested before place(), so a container that is refused never enters the tree.
    if (stack_.size() >= std::size_t(kMaxJsonDepth)) {
      error_ = "arrays and objects nest more than " + std::to_string(kMaxJsonDepth) + " deep";
      return false;
    }
    int node = -1;
    // Placed first and pushed second: place() hangs the value under the top frame, which must
    // still be the parent.
    json* slot = place(std::move(v), true, node);
    stack_.push_back({slot, node, {}});
    return true;
  }

  // The root is placed first and so gets node 0, where lineOf starts.
  int newNode(int line) {
    out_.lines.line.push_back(line);
    return int(out_.lines.line.size()) - 1;
  }

  // Places a value under the open container and notes its line; a scalar of an array on the line of the
  // element before it is not noted (lineOf finds that element's line for it).
  json* place(json v, bool container, int& node) {
    int line = lineAtFurthest();
    if (stack_.empty()) {
      root = std::move(v);
      node = newNode(line);
      return &root;
    }
    Frame& f = stack_.back();
    if (f.value->is_object()) {
      json* slot = &(*f.value)[f.key];
      *slot = std::move(v);
      node = newNode(line);
      // The key is moved out only here, after its last use as the index of the slot.
      out_.lines.members.emplace(std::pair<int, std::string>(f.node, std::move(f.key)), node);
      return slot;
    }
    // Counts unnoted elements too, so that the indexes in `items` are real array positions.
    std::size_t index = f.index++;
    f.value->push_back(std::move(v));
    // Containers always need a node for their children to refer to. A scalar right after one is
    // noted as well, since the container may have spanned several lines. lastWasContainer starts
    // out true, so element 0 is always noted.
    if (container || f.lastWasContainer || line != f.lastLine) {
      node = newNode(line);
      out_.lines.items.emplace(std::pair<int, std::size_t>(f.node, index), node);
      f.lastLine = line;
    }
    f.lastWasContainer = container;
    return &f.value->back();
  }
  bool value(json v) {
    int node = -1;
    place(std::move(v), false, node);
    return true;
  }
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
  // Initialized from begin_, which therefore has to be declared before it.
  const char* scanned_ = begin_;
  int line_ = 1;
};

}  // namespace

// The reverse of unescapeToken: "a/b~" becomes "a~1b~0", ready to be joined into a pointer for
// lineOf.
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

// The handler fills out.lines while it parses, but the tree stays in h.root and is moved over only
// on success. On failure a LoadError is thrown and the partial result is dropped.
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

// The limit depends on the file name alone, whatever the directory; any other name gets the scene
// limit.
std::size_t maxJsonFileBytes(const std::filesystem::path& file) {
  auto name = file.filename();
  if (name == "project.json") return kMaxProjectFileBytes;
  if (name == "assets.json") return kMaxAssetsFileBytes;
  return kMaxSceneFileBytes;
}

ParsedJson parseJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LoadError(file.string(), 0, "", "", "cannot be read");
  std::error_code ec;
  // The error_code overload does not throw. If the size cannot be had, the check inside the read
  // loop still enforces the limit.
  auto size = std::filesystem::file_size(file, ec);
  std::size_t limit = maxJsonFileBytes(file);
  if (!ec && size > limit)
    throw LoadError(file.string(), 0, "", "",
                    "the file is " + std::to_string(size) + " bytes; a file of its kind holds at most " +
                        std::to_string(limit));
  std::string text;
  if (!ec) text.reserve(std::size_t(size));
  char buf[1 << 16];
  // The last read usually comes up short and fails, yet gcount still holds its bytes: 70000 bytes
  // arrive as 65536 and then 4464. The next read yields 0 and ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, std::size_t(in.gcount()));
    if (text.size() > limit)  // the file grew while read, or its size was unknown
      throw LoadError(
          file.string(), 0, "", "",
          "the file is over " + std::to_string(limit) + " bytes, the most a file of its kind holds");
  }
  try {
    return parseJson(text, file.string());
  } catch (const std::bad_alloc&) {
    throw LoadError(file.string(), 0, "", "", "out of memory while the file was read");
  }
}

}  // namespace ft
