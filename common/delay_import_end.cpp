// The zero descriptor that ends a program's table of delay-import descriptors. dlltool's
// delay import libraries put each DLL's descriptor in the section .text$2; the linker sorts
// .text$* by name, so this one, in .text$3, lands right after the last of them. The build's
// pe_delay_directory step then records the table in the PE header (cmake/DelayLoad.cmake).
extern "C" {
__attribute__((section(".text$3"), used, aligned(16))) extern const unsigned char lirvo_delay_import_end[32] = {};
}
