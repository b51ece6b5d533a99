#pragma once

#include <string>
#include <string_view>
#include <vector>

// One shader of a shader script and the files that its stages load at play time.
struct ShaderDefinition {
  std::string name;
  // Looked up as images are: the name, else with .tga, else with .jpg.
  std::vector<std::string> images;
  // Looked up by their names alone: videoMap's "video/<name>".
  std::vector<std::string> files;
};

// The shaders of a script, in order: a name and a braced body whose stages are braced within it.
// `//` and `/* */` comments; keywords in any case. A body cut off by the end of the text still
// counts; a stray token or brace between definitions is passed over.
std::vector<ShaderDefinition> readShaderScript(std::string_view text);
