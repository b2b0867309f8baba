// Helpers of the emscripten runtime that SDL's audio and timer code call but does not ask for itself;
// WebMain references chalk_keep_runtime_helpers so the linker includes them.
mergeInto(LibraryManager.library, {
  chalk_keep_runtime_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  chalk_keep_runtime_helpers: function () {},
});
