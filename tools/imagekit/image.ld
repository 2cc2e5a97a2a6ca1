/* Layout of an application image: the code linked at 0 with the entry function
   first; the data linked far above it, string records first, then constants and
   zeroed globals. The link keeps its relocations (--emit-relocs) for vqimage. */
SECTIONS
{
  .text 0 : { *(.text.vqentry) *(.text .text.*) }
  .data 0x40000000 : {
    __vqstrings_start = .;
    *(.vqstrings)
    __vqstrings_end = .;
    *(.rodata .rodata.*)
    *(.data .data.*)
    *(.bss .bss.* COMMON)
  }
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.got*) *(.plt*) }
}
