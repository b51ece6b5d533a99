#include "pack/shader_script.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "pack/ascii_names.h"

namespace {

// skyParms' boxes load six images each, by these suffixes.
constexpr std::array<const char*, 6> kSkySides = {"_rt", "_bk", "_lf", "_ft", "_up", "_dn"};

// Splits the text into tokens as the game's parser does, and says whether a line ended before
// each: a keyword's arguments stand on its own line.
class ScriptTokens {
 public:
  explicit ScriptTokens(std::string_view text) : text_(text) {}

  // The next token; false at the end.
  bool next(std::string& token, bool& newLine) {
    newLine = skipSpace();
    if (at_ >= text_.size()) return false;
    token.clear();
    if (text_[at_] == '"') {
      const std::size_t close = text_.find('"', at_ + 1);
      const std::size_t stop = close == std::string_view::npos ? text_.size() : close;
      token.assign(text_.substr(at_ + 1, stop - at_ - 1));
      at_ = std::min(stop + 1, text_.size());  // an unclosed quote ends at the end
      return true;
    }
    // A brace is a token of its own even without space around it.
    if (text_[at_] == '{' || text_[at_] == '}') {
      token.push_back(text_[at_++]);
      return true;
    }
    while (at_ < text_.size() && !space(text_[at_]) && text_[at_] != '{' && text_[at_] != '}' &&
           text_.substr(at_, 2) != "//" && text_.substr(at_, 2) != "/*") {
      token.push_back(text_[at_++]);
    }
    return true;
  }

 private:
  static bool space(char c) { return isWhitespace(static_cast<unsigned char>(c)); }

  // Skips whitespace and comments; true when a line feed was among them.
  bool skipSpace() {
    bool newLine = false;
    while (at_ < text_.size()) {
      if (space(text_[at_])) {
        newLine = newLine || text_[at_] == '\n';
        ++at_;
      } else if (text_.substr(at_, 2) == "//") {
        at_ = text_.find('\n', at_);
        if (at_ == std::string_view::npos) at_ = text_.size();
      } else if (text_.substr(at_, 2) == "/*") {
        const std::size_t close = text_.find("*/", at_ + 2);
        const std::size_t stop = close == std::string_view::npos ? text_.size() : close + 2;
        if (text_.substr(at_, stop - at_).find('\n') != std::string_view::npos) newLine = true;
        at_ = stop;
      } else {
        break;
      }
    }
    return newLine;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Reads one definition's body, after its opening brace.
class DefinitionReader {
 public:
  DefinitionReader(ScriptTokens& tokens, ShaderDefinition& definition)
      : tokens_(tokens), definition_(definition) {}

  void read() {
    int depth = 1;
    std::string token;
    bool newLine = false;
    bool pending = tokens_.next(token, newLine);
    while (pending) {
      if (token == "{") {
        ++depth;
      } else if (token == "}") {
        if (--depth == 0) return;
      } else {
        std::vector<std::string> arguments;
        std::string argument;
        while ((pending = tokens_.next(argument, newLine)) && !newLine && argument != "{" &&
               argument != "}") {
          arguments.push_back(argument);
        }
        keyword(lowerAscii(token), arguments, depth);
        if (!pending) return;
        token = argument;
        continue;
      }
      pending = tokens_.next(token, newLine);
    }
  }

 private:
  void keyword(const std::string& name, const std::vector<std::string>& arguments, int depth) {
    if (depth == 1) {
      if (name == "skyparms" && arguments.size() >= 3) {
        sky(arguments[0]);
        sky(arguments[2]);
      }
      return;
    }
    if ((name == "map" || name == "clampmap") && !arguments.empty()) {
      image(arguments[0]);
    } else if (name == "animmap") {
      // The first argument is the frequency.
      for (std::size_t i = 1; i < arguments.size(); ++i) image(arguments[i]);
    } else if (name == "videomap" && !arguments.empty()) {
      definition_.files.push_back("video/" + slashed(arguments[0]));
    }
  }

  static std::string slashed(std::string path) {
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return path;
  }

  void image(const std::string& name) {
    // $lightmap, $whiteimage and the like are made by the renderer.
    if (name.empty() || name[0] == '$') return;
    definition_.images.push_back(slashed(name));
  }

  void sky(const std::string& box) {
    if (box == "-") return;
    for (const char* side : kSkySides) image(box + side);
  }

  ScriptTokens& tokens_;
  ShaderDefinition& definition_;
};

}  // namespace

std::vector<ShaderDefinition> readShaderScript(std::string_view text) {
  std::vector<ShaderDefinition> definitions;
  ScriptTokens tokens(text);
  std::string token;
  std::string name;
  bool newLine = false;
  bool haveName = false;
  while (tokens.next(token, newLine)) {
    if (token == "{") {
      if (!haveName) {
        // A body without a name: read it to its end and drop it.
        ShaderDefinition dropped;
        DefinitionReader(tokens, dropped).read();
        continue;
      }
      ShaderDefinition definition;
      definition.name = name;
      DefinitionReader(tokens, definition).read();
      definitions.push_back(std::move(definition));
      haveName = false;
    } else if (token != "}") {
      name = token;
      haveName = true;
    }
  }
  return definitions;
}
