// The one source of the targets that build the shared precompiled headers
// (KxModule.cmake); it holds nothing of its own.
