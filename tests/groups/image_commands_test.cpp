// The image and resources groups through their commands, as a page calls them: images made from
// RGBA, from PNG and JPEG data and from files; their pixels and sizes; closing them. Needs
// gdk-pixbuf only, no display.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/commands/image_commands.hpp"
#include "framework/backends/gtk/groups/image_files.hpp"

namespace kestrin::framework {
namespace {

using Bytes = std::vector<std::uint8_t>;
using nlohmann::json;

CommandResult call(const Service& group, const std::string& command, json args) {
  CommandCall c;
  c.name = "plugin:" + group.name + "|" + command;
  c.command = command;
  c.args = std::move(args);
  return group.commands.at(command)(c);
}

// One table for the whole test program, as an application has one.
ResourceTable& table() {
  static ResourceTable resources;
  return resources;
}
const Service& images() {
  static const Service group = commands::image_service(table(), {decode_image, read_file});
  return group;
}
const Service& resources() {
  static const Service group = commands::resources_service(table());
  return group;
}

std::uint64_t new_rid(const CommandResult& result) {
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
  EXPECT_TRUE(result.ok() && result->is_number_unsigned());
  return result.ok() ? result->get<std::uint64_t>() : 0;
}

// A 1×1 RGBA PNG of the pixel 12 34 56 78, written by hand, not by the decoder's library.
const Bytes one_pixel_png = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x10, 0x32, 0x09, 0xab, 0x00, 0x00, 0x02, 0x0d, 0x01, 0x15,
    0xa9, 0x7e, 0xa5, 0xc6, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// An RGB image (no alpha) encoded by gdk-pixbuf; its rows are padded in memory.
Bytes encode_rgb(const Bytes& rgb, int width, int height, const char* type) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < height; ++y)
    std::copy_n(rgb.begin() + y * width * 3, width * 3, pixels + y * stride);
  gchar* buffer = nullptr;
  gsize size = 0;
  gboolean saved = std::string(type) == "jpeg"
                       ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, "quality", "100", nullptr)
                       : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr);
  g_object_unref(pixbuf);
  EXPECT_TRUE(saved);
  Bytes out(buffer, buffer + size);
  g_free(buffer);
  return out;
}

json as_json(const Bytes& bytes) { return json(bytes); }

TEST(ImageCommands, NewRgbaSizeCloseRoundTrip) {
  const Bytes pixels = {1, 2, 3, 4, 250, 251, 252, 253, 0, 0, 0, 0};
  auto rid = new_rid(call(images(), "new", {{"rgba", pixels}, {"width", 3}, {"height", 1}}));

  auto size = call(images(), "size", {{"rid", rid}});
  ASSERT_TRUE(size.ok()) << size.error();
  EXPECT_EQ(*size, (json{{"width", 3}, {"height", 1}}));
  auto rgba = call(images(), "rgba", {{"rid", rid}});
  ASSERT_TRUE(rgba.ok()) << rgba.error();
  EXPECT_EQ(*rgba, as_json(pixels));

  auto closed = call(resources(), "close", {{"rid", rid}});
  ASSERT_TRUE(closed.ok()) << closed.error();
  EXPECT_TRUE(closed->is_null());
  const std::string unknown = "unknown resource id " + std::to_string(rid);
  for (const char* command : {"rgba", "size"}) {
    auto after = call(images(), command, {{"rid", rid}});
    ASSERT_FALSE(after.ok()) << command;
    EXPECT_EQ(after.error(), unknown);
  }
  auto again = call(resources(), "close", {{"rid", rid}});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), unknown);

  // A closed id is never handed out again.
  auto next = new_rid(call(images(), "new", {{"rgba", Bytes{}}, {"width", 0}, {"height", 0}}));
  EXPECT_GT(next, rid);
}

TEST(ImageCommands, MalformedCallsAreRefusedWithTheirReason) {
  const struct {
    const Service& group;
    std::string command;
    json args;
    std::string error;
  } cases[] = {
      {images(), "new", {{"rgba", Bytes{1, 2, 3}}, {"width", 1}, {"height", 1}},
       "invalid rgba: 3 bytes for a 1x1 image, expected 4"},
      {images(), "new", {{"rgba", Bytes(8, 0)}, {"width", 1}, {"height", 1}},
       "invalid rgba: 8 bytes for a 1x1 image, expected 4"},
      {images(), "new", {{"rgba", json::array({0, 0, 0, 256})}, {"width", 1}, {"height", 1}},
       "invalid args: rgba must be an array of bytes"},
      {images(), "new", {{"rgba", json::array({0, 0, -1, 0})}, {"width", 1}, {"height", 1}},
       "invalid args: rgba must be an array of bytes"},
      {images(), "new", {{"rgba", "AAAA"}, {"width", 1}, {"height", 1}},
       "invalid args: rgba must be an array of bytes"},
      {images(), "new", {{"rgba", Bytes(4, 0)}, {"height", 1}}, "invalid args: width must be a non-negative integer"},
      {images(), "new", {{"rgba", Bytes(4, 0)}, {"width", 1.5}, {"height", 1}},
       "invalid args: width must be a non-negative integer"},
      {images(), "new", {{"rgba", Bytes(4, 0)}, {"width", 1}, {"height", -1}},
       "invalid args: height must be a non-negative integer"},
      {images(), "new", {{"rgba", Bytes{}}, {"width", 4294967296LL}, {"height", 1}}, "image too large"},
      {images(), "from_bytes", json::object(), "invalid args: bytes must be an array of bytes"},
      {images(), "from_path", {{"path", 7}}, "invalid args: path must be a string"},
      {images(), "rgba", {{"rid", "1"}}, "invalid args: rid must be a non-negative integer"},
      {images(), "size", {{"rid", 987654321}}, "unknown resource id 987654321"},
      {resources(), "close", json::object(), "invalid args: rid must be a non-negative integer"},
  };
  for (const auto& c : cases) {
    auto result = call(c.group, c.command, c.args);
    ASSERT_FALSE(result.ok()) << c.command << " " << c.args.dump();
    EXPECT_EQ(result.error(), c.error) << c.command << " " << c.args.dump();
  }
}

TEST(ImageCommands, DecodesPngAndJpegIntoTightRgba) {
  // 3×2 RGB: rows of 9 bytes, which pixbufs pad to 12.
  const Bytes rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180};
  Bytes expected_rgba;
  for (std::size_t i = 0; i < rgb.size(); i += 3) expected_rgba.insert(expected_rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});

  const struct {
    const char* what;
    Bytes data;
    json size;
    Bytes rgba;
  } cases[] = {
      {"hand-made RGBA PNG", one_pixel_png, {{"width", 1}, {"height", 1}}, {0x12, 0x34, 0x56, 0x78}},
      {"RGB PNG", encode_rgb(rgb, 3, 2, "png"), {{"width", 3}, {"height", 2}}, expected_rgba},
  };
  for (const auto& c : cases) {
    auto rid = new_rid(call(images(), "from_bytes", {{"bytes", c.data}}));
    EXPECT_EQ(*call(images(), "size", {{"rid", rid}}), c.size) << c.what;
    EXPECT_EQ(*call(images(), "rgba", {{"rid", rid}}), as_json(c.rgba)) << c.what;
    EXPECT_TRUE(call(resources(), "close", {{"rid", rid}}).ok());
  }

  // JPEG is lossy: a flat colour comes back close to itself, opaque.
  const Bytes flat = [] {
    Bytes out;
    for (int i = 0; i < 16 * 16; ++i) out.insert(out.end(), {200, 100, 50});
    return out;
  }();
  auto rid = new_rid(call(images(), "from_bytes", {{"bytes", encode_rgb(flat, 16, 16, "jpeg")}}));
  EXPECT_EQ(*call(images(), "size", {{"rid", rid}}), (json{{"width", 16}, {"height", 16}}));
  auto rgba = call(images(), "rgba", {{"rid", rid}})->get<Bytes>();
  ASSERT_EQ(rgba.size(), 16u * 16u * 4u);
  const std::uint8_t source[] = {200, 100, 50, 255};
  for (std::size_t i = 0; i < rgba.size(); ++i)
    ASSERT_NEAR(rgba[i], source[i % 4], i % 4 == 3 ? 0 : 4) << "byte " << i;
}

TEST(ImageCommands, RefusesDataThatIsNotPngOrJpeg) {
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  const Bytes svg = {'<', 's', 'v', 'g', '/', '>'};
  const Bytes truncated_png(one_pixel_png.begin(), one_pixel_png.begin() + 40);
  const Bytes bad_jpeg = {0xff, 0xd8, 0xff, 0x00, 0x00};
  const struct {
    const char* what;
    Bytes data;
    std::string error_start;
  } cases[] = {
      {"empty", {}, "unsupported image format: expected PNG or JPEG"},
      {"GIF", gif, "unsupported image format: expected PNG or JPEG"},
      {"SVG", svg, "unsupported image format: expected PNG or JPEG"},
      {"truncated PNG", truncated_png, "cannot decode image: "},
      {"broken JPEG", bad_jpeg, "cannot decode image: "},
  };
  for (const auto& c : cases) {
    auto result = call(images(), "from_bytes", {{"bytes", c.data}});
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_TRUE(result.error().starts_with(c.error_start)) << c.what << ": " << result.error();
  }
}

class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-image-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string write(const std::string& name, const Bytes& bytes) {
    auto path = folder / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }
  std::filesystem::path folder;
};

TEST_F(ImageFiles, FromPathReadsRegularImageFilesOnly) {
  std::string png = write("pixel.png", one_pixel_png);
  auto rid = new_rid(call(images(), "from_path", {{"path", png}}));
  EXPECT_EQ(*call(images(), "rgba", {{"rid", rid}}), as_json({0x12, 0x34, 0x56, 0x78}));
  std::filesystem::create_symlink(png, folder / "link.png");
  EXPECT_TRUE(call(images(), "from_path", {{"path", (folder / "link.png").string()}}).ok())
      << "a link to an image file is that file";

  const struct {
    std::string path;
    std::string error_start;
  } cases[] = {
      {folder.string(), "not a regular file: " + folder.string()},
      {"/dev/zero", "not a regular file: /dev/zero"},
      {(folder / "missing.png").string(), "cannot read " + (folder / "missing.png").string() + ": "},
      {write("notes.png", {'h', 'i'}), "unsupported image format: expected PNG or JPEG"},
  };
  for (const auto& c : cases) {
    auto result = call(images(), "from_path", {{"path", c.path}});
    ASSERT_FALSE(result.ok()) << c.path;
    EXPECT_TRUE(result.error().starts_with(c.error_start)) << c.path << ": " << result.error();
  }
}

}  // namespace
}  // namespace kestrin::framework

namespace kestrin::framework::commands {
namespace {

using nlohmann::json;

// The portable tables on a table of the test's own, with decoders that record what reached them.
TEST(ImageService, TablesWorkOnTheirOwnResourcesAndPassDataToTheDecoders) {
  ResourceTable table;
  std::vector<std::vector<std::uint8_t>> decoded;
  std::vector<std::string> read;
  Service images = image_service(
      table, {[&](std::span<const std::uint8_t> bytes) -> Result<Image> {
                decoded.emplace_back(bytes.begin(), bytes.end());
                if (bytes.empty()) return fail("cannot decode image: no data");
                return Image{1, 1, {bytes[0], 0, 0, 255}};
              },
              [&](const std::string& path) -> Result<std::vector<std::uint8_t>> {
                read.push_back(path);
                // The first read fails, as an unreadable file's would; later ones give one byte.
                if (read.size() == 1) return fail("Failed to open file " + path);
                return std::vector<std::uint8_t>{9};
              }});
  Service resources = resources_service(table);
  auto run = [](const Service& group, const std::string& command, json args) {
    CommandCall c;
    c.command = command;
    c.args = std::move(args);
    return group.commands.at(command)(c);
  };

  auto rid = run(images, "from_bytes", {{"bytes", {0, 255, 7}}});
  ASSERT_TRUE(rid.ok()) << rid.error();
  EXPECT_EQ(*rid, json(1));
  EXPECT_EQ(decoded.back(), (std::vector<std::uint8_t>{0, 255, 7}));
  EXPECT_EQ(*run(images, "rgba", {{"rid", 1}}), (json{0, 0, 0, 255}));
  // The decoder's own error reaches the page as it is, and nothing is stored.
  EXPECT_EQ(run(images, "from_bytes", {{"bytes", json::array()}}).error(), "cannot decode image: no data");
  // Only regular files are read; what the reader says about one reaches the page as it is.
  const std::string folder = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(run(images, "from_path", {{"path", folder}}).error(), "not a regular file: " + folder);
  EXPECT_EQ(run(images, "from_path", {{"path", "/dev/null"}}).error(), "not a regular file: /dev/null");
  EXPECT_TRUE(run(images, "from_path", {{"path", folder + "/kestrin-none/x.png"}})
                  .error()
                  .starts_with("cannot read " + folder + "/kestrin-none/x.png: "));
  EXPECT_TRUE(read.empty());
  const std::string file = std::filesystem::canonical("/proc/self/exe").string();
  EXPECT_EQ(run(images, "from_path", {{"path", file}}).error(), "Failed to open file " + file);
  EXPECT_EQ(read, std::vector<std::string>{file});
  EXPECT_EQ(decoded.size(), 2u);
  // What was read is what gets decoded.
  auto from_file = run(images, "from_path", {{"path", file}});
  ASSERT_TRUE(from_file.ok()) << from_file.error();
  EXPECT_EQ(decoded.back(), std::vector<std::uint8_t>{9});
  EXPECT_EQ(*run(images, "rgba", {{"rid", *from_file}}), (json{9, 0, 0, 255}));
  // A refused argument never reaches the reader or the decoder.
  EXPECT_FALSE(run(images, "from_bytes", {{"bytes", {1, 300}}}).ok());
  EXPECT_FALSE(run(images, "from_path", {{"path", nullptr}}).ok());
  EXPECT_EQ(decoded.size(), 3u);
  EXPECT_EQ(read.size(), 2u);

  // An empty image is an image; the next id follows the last one given out.
  auto empty = run(images, "new", {{"rgba", json::array()}, {"width", 0}, {"height", 0}});
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(*empty, json(3));
  EXPECT_EQ(*run(images, "size", {{"rid", 3}}), (json{{"width", 0}, {"height", 0}}));
  EXPECT_EQ(table.images.size(), 3u);

  // The arguments are checked in the order the page's error names them.
  EXPECT_EQ(run(images, "new", {{"width", "x"}}).error(), "invalid args: rgba must be an array of bytes");
  EXPECT_EQ(run(images, "new", {{"rgba", json::array()}, {"width", 0}}).error(),
            "invalid args: height must be a non-negative integer");

  std::vector<std::uint64_t> asked;
  table.closers.push_back([&](std::uint64_t id) {
    asked.push_back(id);
    return id == 40;
  });
  EXPECT_EQ(*run(resources, "close", {{"rid", 1}}), json(nullptr));
  EXPECT_TRUE(asked.empty());  // an image is closed without asking the other kinds
  EXPECT_EQ(*run(resources, "close", {{"rid", 40}}), json(nullptr));
  EXPECT_EQ(run(resources, "close", {{"rid", 1}}).error(), "unknown resource id 1");
  EXPECT_EQ(asked, (std::vector<std::uint64_t>{40, 1}));
  EXPECT_EQ(run(images, "size", {{"rid", 1}}).error(), "unknown resource id 1");
}

}  // namespace
}  // namespace kestrin::framework::commands
