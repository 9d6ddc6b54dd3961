// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

#include "support/help_screen.h"

// Holds the help text as fixed strings, so that the program's output can be compared with it
// character by character. Each entry of help_pages is one page, made of adjacent literals that the
// compiler joins; the comma after a literal ends the page, and losing one would merge two pages
// into one entry. The prompt is kept apart from the pages because it belongs between them and not
// to their text.
const std::string prompt_and_erase = "\nMore Help? [Y]/N: \r                 \r";

// The five pages of the help screen, as printed.
const std::vector<std::string> help_pages = {
    "Usage: PIXSHIFT fname1 [fname2] [options] ...\n"
    "where: fname1.ART ... PFS: First Publisher ART input file\n"
    "   or  fname1.MAC ... PFS: First Publisher MAC input file\n"
    "   or  fname1.PUB ... PFS: First Publisher PUB input file (graphic only)\n"
    "       fname2.WPG ... Word Perfect 5 WPG output file (default: fname1.WPG)\n"
    "   or  fname2.TIF ... Aldus/Microsoft TIFF format output file\n"
    "   or  fname2.BIT ... Lotus Manuscript BIT output file\n"
    "   or  fname2.IMG ... GEM IMG format output file\n"
    "   or  fname2.GIF ... CompuServe GIF format output file\n"
    "   or  fname2.PCX ... PC Paintbrush PCX format output file\n"
    "   or  fname2.PNG ... Portable Network Graphics PNG output file\n",

    "Command Line Options:\n"
    "       /xN        ... x density = N pixels-per-inch (default: 72)\n"
    "       /yN        ... y density = N lines-per-inch (default: per x)\n"
    "       /v         ... reverse video\n"
    "       /fw        ... force WPG (Word Perfect) output file\n"
    "       /ft        ... format TIFF output file -- Intel/IBM\n"
    "       /ft-1      ... format TIFF output file -- Motorola/Mac\n"
    "       /fb        ... option: force BIT (Lotus Manuscript) output file\n"
    "       /fr        ... option: force RLE (Lotus Manuscript) output file\n"
    "       /fi        ... option: force IMG (GEM) output file\n"
    "       /fg        ... option: force GIF (CompuServe) output file\n"
    "       /fp        ... option: force PCX (PC Paintbrush) output file\n"
    "       /fn        ... option: force PNG (Portable Network Graphics) output file\n",

    "PIXSHIFT is a translator from First Publisher ART, MAC & PUB image files\n"
    "to various word processor image file formats:\n\n"
    "To Word Perfect 5 WPG files (default, or fname2.WPG, or use /fw option)\n"
    "or Microsoft/Aldus TIFF files (fname2.TIF, or use /ft option),\n"
    "or Lotus Manuscript BIT/RLE files (fname2.BIT/RLE, or use /fb, /fr options),\n"
    "or GEM IMG files (fname2.IMG, or use /fi option),\n"
    "or CompuServe GIF files (fname2.GIF, or use /fg option),\n"
    "or PC Paintbrush PCX files (fname2.PCX, or use /fp option),\n"
    "or PNG files (fname2.PNG, or use /fn option).\n",

    "PIXSHIFT is written and maintained by the PIXSHIFT developers.\n"
    "\nIt is free to use, copy and share.\n"
    "\nPlease report problems to the PIXSHIFT developers\n"
    "through the issue tracker of the PIXSHIFT project,\n"
    "with the command line and, if you can, the file that failed.\n",

    "PFS: First Publisher is a trademark of Software Publishing Corporation.\n"
    "Manuscript is a trademark of Lotus Development Corporation.\n"
    "WordPerfect is a registered trademark of WordPerfect Corporation.\n"
    "GEM is a trademark of Digital Research Inc.\n"
    "GIF is a service mark of CompuServe Incorporated.\n"
    "PC Paintbrush is a registered trademark of ZSoft Corporation.\n",
};
