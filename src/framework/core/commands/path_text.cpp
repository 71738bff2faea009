#include "framework/core/commands/path_text.hpp"

#include <array>
#include <utility>

namespace kestrin::framework::paths {
namespace {

// Folds "." and ".." segments and repeated separators; ".." above the start is kept only for
// relative paths (`allow_above_root`), as the caller has no root to stop at.
std::string normalize_segments(std::string_view path, bool allow_above_root) {
  std::string out;
  std::size_t last_segment_length = 0;
  long long last_slash = -1;
  int dots = 0;
  char code = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size()) code = path[i];
    else if (code == '/') break;
    else code = '/';

    if (code == '/') {
      if (last_slash == static_cast<long long>(i) - 1 || dots == 1) {
        // an empty or "." segment
      } else if (dots == 2) {
        bool out_ends_in_dotdot = out.size() >= 2 && last_segment_length == 2 &&
                                  out[out.size() - 1] == '.' && out[out.size() - 2] == '.';
        if (!out_ends_in_dotdot) {
          if (out.size() > 2) {
            std::size_t cut = out.rfind('/');
            if (cut == std::string::npos) {
              out.clear();
              last_segment_length = 0;
            } else {
              out.resize(cut);
              std::size_t before = out.rfind('/');
              last_segment_length = before == std::string::npos ? out.size() : out.size() - 1 - before;
            }
            last_slash = static_cast<long long>(i);
            dots = 0;
            continue;
          }
          if (!out.empty()) {
            out.clear();
            last_segment_length = 0;
            last_slash = static_cast<long long>(i);
            dots = 0;
            continue;
          }
        }
        if (allow_above_root) {
          out += out.empty() ? ".." : "/..";
          last_segment_length = 2;
        }
      } else {
        std::string_view segment = path.substr(std::size_t(last_slash + 1), i - std::size_t(last_slash + 1));
        if (!out.empty()) out += '/';
        out += segment;
        last_segment_length = segment.size();
      }
      last_slash = static_cast<long long>(i);
      dots = 0;
    } else if (code == '.' && dots != -1) {
      ++dots;
    } else {
      dots = -1;
    }
  }
  return out;
}

constexpr std::array<std::pair<Directory, std::string_view>, 23> directory_names{{
    {Directory::audio, "Audio"},
    {Directory::cache, "Cache"},
    {Directory::config, "Config"},
    {Directory::data, "Data"},
    {Directory::local_data, "LocalData"},
    {Directory::document, "Document"},
    {Directory::download, "Download"},
    {Directory::picture, "Picture"},
    {Directory::public_share, "Public"},
    {Directory::video, "Video"},
    {Directory::resource, "Resource"},
    {Directory::temp, "Temp"},
    {Directory::app_config, "AppConfig"},
    {Directory::app_data, "AppData"},
    {Directory::app_local_data, "AppLocalData"},
    {Directory::app_cache, "AppCache"},
    {Directory::app_log, "AppLog"},
    {Directory::desktop, "Desktop"},
    {Directory::executable, "Executable"},
    {Directory::font, "Font"},
    {Directory::home, "Home"},
    {Directory::runtime, "Runtime"},
    {Directory::template_, "Template"},
}};

Result<std::string> available(const std::optional<std::string>& path, Directory directory) {
  if (!path || path->empty()) return fail(directory_name(directory) + " directory not available");
  return *path;
}

Result<std::string> required(const std::string& path, Directory directory) {
  return available(std::optional<std::string>(path), directory);
}

Result<std::string> under(const std::string& base, Directory directory, std::string_view child) {
  auto root = required(base, directory);
  if (!root) return root;
  return join({*root, std::string(child)});
}

}  // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  bool absolute = is_absolute(path);
  bool trailing = path.back() == '/';
  std::string out = normalize_segments(path, !absolute);
  if (out.empty()) {
    if (absolute) return "/";
    return trailing ? "./" : ".";
  }
  if (trailing) out += '/';
  return absolute ? "/" + out : out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined.empty() ? "." : normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string resolved;
  bool absolute = false;
  for (std::size_t i = parts.size() + 1; i-- > 0 && !absolute;) {
    std::string_view part = i > 0 ? std::string_view(parts[i - 1]) : cwd;
    if (part.empty()) continue;
    resolved = std::string(part) + "/" + resolved;
    absolute = is_absolute(part);
  }
  std::string out = normalize_segments(resolved, !absolute);
  if (absolute) return "/" + out;
  return out.empty() ? "." : out;
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  bool has_root = path.front() == '/';
  std::size_t end = std::string_view::npos;
  bool matched_slash = true;
  for (std::size_t i = path.size() - 1; i >= 1; --i) {
    if (path[i] == '/') {
      if (!matched_slash) {
        end = i;
        break;
      }
    } else {
      matched_slash = false;
    }
  }
  if (end == std::string_view::npos) return has_root ? "/" : ".";
  if (has_root && end == 1) return "//";
  return std::string(path.substr(0, end));
}

std::string basename(std::string_view path, std::string_view ext) {
  // Node's rule, which site code may rely on: a suffix that is the whole path leaves nothing,
  // one that is only the whole last segment is kept.
  if (!ext.empty() && ext == path) return "";
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  std::size_t start = path.rfind('/', end == 0 ? 0 : end - 1);
  start = (start == std::string_view::npos || end == 0) ? 0 : start + 1;
  std::string_view base = path.substr(start, end - start);
  if (!ext.empty() && base.size() > ext.size() && base.ends_with(ext)) base.remove_suffix(ext.size());
  return std::string(base);
}

std::string extname(std::string_view path) {
  long long start_dot = -1, start_part = 0, end = -1;
  bool matched_slash = true;
  // 0: no dot seen before the extension's; 1: a run of dots only; -1: something else.
  int pre_dot_state = 0;
  for (long long i = static_cast<long long>(path.size()) - 1; i >= 0; --i) {
    char code = path[std::size_t(i)];
    if (code == '/') {
      if (!matched_slash) {
        start_part = i + 1;
        break;
      }
      continue;
    }
    if (end == -1) {
      matched_slash = false;
      end = i + 1;
    }
    if (code == '.') {
      if (start_dot == -1) start_dot = i;
      else if (pre_dot_state != 1) pre_dot_state = 1;
    } else if (start_dot != -1) {
      pre_dot_state = -1;
    }
  }
  // No dot, a leading dot (".profile"), or the segment ".." have no extension.
  if (start_dot == -1 || end == -1 || pre_dot_state == 0 ||
      (pre_dot_state == 1 && start_dot == end - 1 && start_dot == start_part + 1))
    return "";
  return std::string(path.substr(std::size_t(start_dot), std::size_t(end - start_dot)));
}

std::optional<Directory> directory_named(std::string_view name) {
  for (const auto& [directory, text] : directory_names) {
    if (text == name) return directory;
  }
  return std::nullopt;
}

std::optional<Directory> directory_numbered(long long number) {
  if (number < 1 || number > static_cast<long long>(directory_names.size())) return std::nullopt;
  return static_cast<Directory>(number);
}

std::string directory_name(Directory directory) {
  for (const auto& [known, text] : directory_names) {
    if (known == directory) return std::string(text);
  }
  return "unknown";
}

Result<std::string> directory_path(Directory directory, const DirectoryBases& bases,
                                   std::string_view identifier) {
  switch (directory) {
    case Directory::audio: return available(bases.audio, directory);
    case Directory::cache: return required(bases.cache, directory);
    case Directory::config: return required(bases.config, directory);
    case Directory::data: return required(bases.data, directory);
    // XDG has one data directory, shared by roaming and local data.
    case Directory::local_data: return required(bases.data, directory);
    case Directory::document: return available(bases.document, directory);
    case Directory::download: return available(bases.download, directory);
    case Directory::picture: return available(bases.picture, directory);
    case Directory::public_share: return available(bases.public_share, directory);
    case Directory::video: return available(bases.video, directory);
    case Directory::resource: return available(bases.resource, directory);
    case Directory::temp: return required(bases.temp, directory);
    case Directory::app_config: return under(bases.config, directory, identifier);
    case Directory::app_data: return under(bases.data, directory, identifier);
    case Directory::app_local_data: return under(bases.data, directory, identifier);
    case Directory::app_cache: return under(bases.cache, directory, identifier);
    // XDG names no log directory; logs sit beside the application's data.
    case Directory::app_log: return under(bases.data, directory, std::string(identifier) + "/logs");
    case Directory::desktop: return available(bases.desktop, directory);
    case Directory::executable: return available(bases.executable, directory);
    // The XDG font directory of the user.
    case Directory::font: return under(bases.data, directory, "fonts");
    case Directory::home: return required(bases.home, directory);
    case Directory::runtime: return required(bases.runtime, directory);
    case Directory::template_: return available(bases.template_, directory);
  }
  return fail("unknown directory " + std::to_string(static_cast<int>(directory)));
}

}  // namespace kestrin::framework::paths
