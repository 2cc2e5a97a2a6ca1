// The Movie class: a reference to a movie file, made by FolderItem's
// OpenAsMovie and from 'moov' resources.
#include <algorithm>
#include <cstddef>

#include "files/items/FolderItemImp.h"
#include "files/posix/FolderItemImpUnix.h"
#include "files/items/MediaFileHooks.h"
#include "runtime/image/ResourceManager.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "windows/movies/MovieClasses.h"

namespace {

// Makes Movie objects that hold a file item and gives their path to the movie pane.
// InstallMovieHooks puts the makers into the file and resource hooks, and both routes end in
// NewMovie, which moves the item into the object. MoviePath reads the item later, and
// RuntimeMovieDestructor deletes it with the object. The size and handle getters answer 0 for any
// movie.
MovieObject* AsMovie(RuntimeObject* o) { return reinterpret_cast<MovieObject*>(o); }

// Takes over the item in either case: the movie owns it, or it is deleted here when no instance
// could be made. A caller must not delete it afterwards.
RuntimeObject* NewMovie(FolderItemImp* item) {
  RuntimeObject* movie = ObjectDefinition::NewInstance(GetMovieDefinition());
  if (!movie) {
    delete item;
    return nullptr;
  }
  AsMovie(movie)->imp = item;
  return movie;
}

RuntimeObject* MovieFromResource(const char* path) { return NewMovie(new FolderItemImpUnix(string(path))); }

}  // namespace

string MoviePath(RuntimeObject* movie) {
  if (!movie) return string();
  MovieObject* m = AsMovie(movie);
  if (m->imp) return m->imp->AbsolutePath();
  return string(m->path);
}

void InstallMovieHooks() {
  // The hooks are read, changed in one member and written back, so the others stay installed.
  MediaFileHooks files = GetMediaFileHooks();
  files.openMovie = NewMovie;
  SetMediaFileHooks(files);
  ResourceObjectHooks resources = GetResourceObjectHooks();
  resources.newMovie = MovieFromResource;
  SetResourceObjectHooks(resources);
}

// Gives two initializers, the function's address and its name as text, to fill neighbouring
// members of a table row.
#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

ObjectDefinition* GetMovieDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // The five named values have no setter and so are read-only; the last row has no accessors at
  // all.
  static PropertyDescriptor properties[] = {
      {0, "MovieWidth", integer, VQ_ACCESSOR(movieWidthGetter), nullptr, nullptr, 0, 0},
      {0, "MovieHeight", integer, VQ_ACCESSOR(movieHeightGetter), nullptr, nullptr, 0, 0},
      {0, "BaseMovieWidth", integer, VQ_ACCESSOR(movieBaseWidthGetter), nullptr, nullptr, 0, 0},
      {0, "BaseMovieHeight", integer, VQ_ACCESSOR(movieBaseHeightGetter), nullptr, nullptr, 0, 0},
      {0, "Handle", integer, VQ_ACCESSOR(movieHandleGetter), nullptr, nullptr, 0, 0},
      {0, "_vqf_mImp", integer, nullptr, nullptr, nullptr, nullptr, 0, 0},
  };
  // The instance size is the larger of the fixed 36 bytes and the struct, which can outgrow 36
  // where pointers are wider.
  static const ClassDescription description = {
      {std::max(kMovieInstanceSize, int32_t(sizeof(MovieObject))), {}, VQ_FUNCTION_REF(RuntimeMovieDestructor),
       properties, CountOf(properties), nullptr, 0},
      "Movie", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef VQ_ACCESSOR

extern "C" {

// Deletes the owned item but only drops a reference to the counted path. Either may be null, and
// both are cleared so that no stale pointer stays in the object.
void RuntimeMovieDestructor(RuntimeObject* movie) {
  MovieObject* m = AsMovie(movie);
  delete m->imp;
  m->imp = nullptr;
  stringStorage::RemoveReference(m->path);
  m->path = nullptr;
}
RuntimeObject* openURLMovie(stringStorage*) { return nullptr; }
int32_t movieWidthGetter(RuntimeObject*, int32_t) { return 0; }
int32_t movieHeightGetter(RuntimeObject*, int32_t) { return 0; }
int32_t movieBaseWidthGetter(RuntimeObject*, int32_t) { return 0; }
int32_t movieBaseHeightGetter(RuntimeObject*, int32_t) { return 0; }
int32_t movieHandleGetter(RuntimeObject*, int32_t) { return 0; }

}  // extern "C"
