#!/usr/bin/env python3
"""Writes the shipped sample edition into resources/ (species list, texts, regions,
abundance, glossary, thumbnails, illustrations, photos, range maps, sounds, tutorial,
introduction, region codes). The output is the same bytes on every run.

    tools/make_edition.py                      # the sample edition, into resources/
    tools/make_edition.py --synthetic 10000 --out DIR
                                               # a large edition for benchmarks (not shipped)
"""
import argparse
import json
import multiprocessing
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from edition import art, content, jpeg, mp3  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
RESOURCES = os.path.join(ROOT, "resources")
CONTENT_HOST = "content.quillfern.example"
# Files of resources/ that other parts of the app own; the synthetic edition copies them.
SHELL_FILES = ["specsSheet.csv", "settings.json", "preloadedDatetime.txt", "projects_qf.txt"]
# The folders this generator writes, cleared before each run so that no stale file stays.
OWN_FOLDERS = ["abundance_qf", "descriptions_qf", "thumbnails_qf", "illustrations_qf", "photos_qf", "maps_qf",
               "sounds_qf", "tutorial_qf", "intro_qf"]


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_json(path, value, indent=None):
    text = json.dumps(value, ensure_ascii=False, indent=indent)
    write_bytes(path, (text + "\n").encode("utf-8"))


def write_index(path, entries):
    # One line: "[", the objects joined by ", ", "]", as content updates write it.
    write_bytes(path, ("[" + ", ".join(json.dumps(e, ensure_ascii=False) for e in entries) + "]").encode("utf-8"))


def id6(tid):
    return "%06d" % tid


def region_dots():
    # The regions on the 200 x 200 range maps, placed from their coordinates.
    dots = []
    for _, lat, lng, _, _ in content.REGIONS:
        dots.append((100 + (lng + 72.6) / 2.5 * 100, 100 - (lat - 44.3) / 2.5 * 100))
    return dots


def illustration_entries(index, tid):
    count = 1 + index % 2
    if tid == content.MISSING_ILLUSTRATION[0]:
        count = max(count, content.MISSING_ILLUSTRATION[1])
    entries = []
    titles = ["Frond, upper side", "Fertile frond", "Winter rosette"]
    for n in range(1, count + 1):
        scheme = "https" if (index + n) % 3 == 0 else "http"
        entries.append({"taxon_id": tid,
                        "illustration": "%s://%s/illustrations/%s-%d.jpg" % (scheme, CONTENT_HOST, id6(tid), n),
                        "title": titles[(index + n) % len(titles)]})
    if index % 7 == 3:
        del entries[-1]["title"]  # an entry without title
    return entries


def photo_entries(pindex, tid, sci):
    entries = []
    captions = ["On a wet ledge", "Croziers in spring", "*%s* after rain" % sci, "Sori, close up"]
    for n in range(1, 2 + pindex % 2):
        number = n + 1 if pindex % 3 == 0 else n  # some photos carry variant label 2 or 3
        entries.append({"taxon_id": tid,
                        "photo": "https://%s/photos/%s-%d.jpg" % (CONTENT_HOST, id6(tid), number),
                        "title": captions[(pindex + n) % len(captions)]})
    return entries


def render_job(job):
    """One picture: (path, drawing function name, arguments, quality). Runs in a worker."""
    path, drawing, args, quality = job
    return path, jpeg.encode_canvas(getattr(art, drawing)(*args), quality)


def write_media(out):
    dots = region_dots()
    jobs = []
    for index, (tid, _, sci, _) in enumerate(content.SPECIES):
        seed = tid % 997 + index
        folder = id6(tid)
        jobs.append((os.path.join(out, "thumbnails_qf", folder, "%d-1.jpg" % tid), "thumbnail", (seed,), 80))
        if tid not in content.NO_VARIANTS_KEY:
            entries = illustration_entries(index, tid)
            write_index(os.path.join(out, "illustrations_qf", folder, "resourceIndex.txt"), entries)
            for n, e in enumerate(entries, start=1):
                if (tid, n) == content.MISSING_ILLUSTRATION:
                    continue  # the gallery fetches this one from the content server
                name = e["illustration"].rsplit("/", 1)[1]
                jobs.append((os.path.join(out, "illustrations_qf", folder, name), "illustration", (seed, n), 72))
        if tid not in content.NO_RANGE_MAP:
            jobs.append((os.path.join(out, "maps_qf", folder, "%s-1.jpg" % folder), "range_map", (seed, dots), 72))

    for pindex, tid in enumerate(content.PHOTO_SPECIES):
        sci = next(s[2] for s in content.SPECIES if s[0] == tid)
        entries = photo_entries(pindex, tid, sci)
        write_index(os.path.join(out, "photos_qf", id6(tid), "resourceIndex.txt"), entries)
        for n, e in enumerate(entries, start=1):
            name = e["photo"].rsplit("/", 1)[1]
            jobs.append((os.path.join(out, "photos_qf", id6(tid), name), "photo", (tid % 997 + pindex, n), 70))

    # The pictures are independent: draw them in parallel, write them in job order.
    with multiprocessing.Pool() as pool:
        for path, data in pool.imap(render_job, jobs, chunksize=4):
            write_bytes(path, data)

    for sindex, tid in enumerate(content.SOUND_SPECIES):
        entries = []
        for n, (title, tune) in enumerate(content.sound_entries(tid, sindex), start=1):
            name = "%s-%d.mp3" % (id6(tid), n)
            entries.append({"taxon_id": tid, "sound": "https://%s/sounds/%s" % (CONTENT_HOST, name), "title": title,
                            "recordist": content.RECORDISTS[(sindex + n) % len(content.RECORDISTS)]})
            write_bytes(os.path.join(out, "sounds_qf", id6(tid), "qf_" + name), mp3.render(tune))
        write_index(os.path.join(out, "sounds_qf", id6(tid), "resourceIndex.txt"), entries)


INTRO = """<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1, user-scalable=no">
<style>
body { font-family: HelveticaNeue, Helvetica, sans-serif; font-size: 13pt; margin: 8px; color: #222; }
h1 { font-size: 17pt; color: #29734D; margin-top: 0; }
h2 { font-size: 14pt; color: #29734D; }
</style>
</head>
<body>
<h1>Welcome to Quillfern</h1>
<p>Quills are small fern-like plants of wet ledges, seeps, ridges and salt marshes. This guide
describes the quills of the region in six groups, from the tufted quills of the Boreal Zone to the
lone Hermit Quill.</p>
<h2>Using the guide</h2>
<p>Browse the species list by group, search it by common name, scientific name, code or taxon id,
and choose a region to see only the quills found there. Each species account has illustrations,
photos, a description with glossary links, a range map and recordings of the rustle and song of
its fronds.</p>
<h2>Telling quills apart</h2>
<p>Look at the shape of the frond, the way the fronds rise from the rhizome (a tuft, a creeping
line or a whorl), and the sori on the underside of the pinnae. The smart search ranks the quills of
a region by the season and the pattern of the fronds you saw.</p>
<h2>Reporting</h2>
<p>Signed in with a partner account, you can report a sighting with its place, time and up to three
photos.</p>
</body>
</html>
"""

REGION_CODES = {"regions": [
    {"name": "Countries", "regions": [
        {"name": "United States", "code": "US", "regions": [
            {"name": "Vermont", "code": "US-VT"}, {"name": "New Hampshire", "code": "US-NH"},
            {"name": "New York", "code": "US-NY"}, {"name": "Maine", "code": "US-ME"},
            {"name": "Massachusetts", "code": "US-MA"}]},
        {"name": "Canada", "code": "CA", "regions": [
            {"name": "Qu\u00e9bec", "code": "CA-QC"}, {"name": "Ontario", "code": "CA-ON"},
            {"name": "New Brunswick", "code": "CA-NB"}]},
        {"name": "Elsewhere", "code": "XX"}]},
    {"name": "Oceans", "regions": [{"name": "Atlantic", "code": "AT"}]},
]}


def write_sample(out):
    for folder in OWN_FOLDERS:
        shutil.rmtree(os.path.join(out, folder), ignore_errors=True)
    write_json(os.path.join(out, "species_qf.json"), content.species_list(), indent=1)
    write_json(os.path.join(out, "descriptions_qf", "text-en-US.txt"), content.texts(), indent=1)
    write_json(os.path.join(out, "locations_qf.json"), content.locations(), indent=1)
    for name, rows in sorted(content.abundance_files().items()):
        write_bytes(os.path.join(out, "abundance_qf", name),
                    ("[\n" + ",\n".join(json.dumps(r) for r in rows) + "\n]\n").encode("utf-8"))
    write_json(os.path.join(out, "glossary_qf.json"), content.GLOSSARY, indent=1)
    write_json(os.path.join(out, "regions.json"), REGION_CODES, indent=1)
    for n in range(1, 6):
        write_bytes(os.path.join(out, "tutorial_qf", "slide%d.png" % n), art.tutorial_slide(n).png_bytes())
    write_bytes(os.path.join(out, "intro_qf", "index.html"), INTRO.encode("utf-8"))
    write_bytes(os.path.join(out, "intro_qf", "index.html.txt"), INTRO.encode("utf-8"))
    write_media(out)


SYLLABLES = ["qua", "fen", "lor", "mi", "ta", "rex", "bo", "lin", "ca", "dru", "sel", "no", "vi", "har", "pe",
             "zu", "mon", "ki", "sar", "tel"]
WORDS = ["Tufted", "Creeping", "Ribbon", "Lantern", "Whorled", "Feather", "Marsh", "Ridge", "Pale", "Dusk",
         "Silver", "Copper", "Lesser", "Greater", "Mist", "Brook", "Ledge", "Hollow", "Ember", "Frost"]

# Names that the search folds: accents in both cases, and the letters LIKE has no case for.
ACCENTED = ["Común", "Île", "Fougère", "ÉCLAT", "Ñandú", "Pâle"]


def synthetic_name(i):
    a = SYLLABLES[i % 20] + SYLLABLES[(i // 20) % 20]
    b = SYLLABLES[(i // 400) % 20] + SYLLABLES[(i * 7) % 20]
    return a.capitalize(), b


def write_synthetic(out, count):
    os.makedirs(out, exist_ok=True)
    for name in SHELL_FILES:
        shutil.copyfile(os.path.join(RESOURCES, name), os.path.join(out, name))
    groups = [{"id": g, "name": "Synthetic group %02d" % g} for g in range(1, 41)]
    records = []
    taxa = []
    for i in range(count):
        tid = 100000 + i * 3
        first, second = synthetic_name(i)
        if i % 11 == 0:
            com = "%s's %s Quill" % (first, WORDS[(i // 3) % 20])
        elif i % 13 == 6:
            com = "%s\u2019s %s Quill" % (first, WORDS[(i // 3) % 20])
        elif i % 17 == 4:
            com = "%s %s Quill" % (ACCENTED[(i // 17) % len(ACCENTED)], first)
        elif i % 97 == 9:
            com = '%s "Fifty%%" %s_Quill' % (WORDS[i % 20], first)
        else:
            com = "%s %s Quill" % (WORDS[i % 20], first)
        rec = {"taxon_id": tid, "common_name": com, "scientific_name": "%s %s" % (first, second),
               "codes": [(first[:2] + second[:2]).upper()], "group_id": 1 + i % 40, "order": 1 + i // 40,
               "thumbnails": [{"thumbnail": "https://%s/thumbnails/%06d/%d-1.jpg" % (CONTENT_HOST, tid, tid)}],
               "variants": content.variants_for(tid, i)}
        records.append(rec)
        if i % 2 == 0:
            taxa.append({"taxon_id": tid, "text": ["<p>%s grows on wet ledges; the rachis is glaucous.</p>" % com],
                         "blurb": [com]})
    write_json(os.path.join(out, "species_qf.json"),
               {"version": 1, "quills": records, "groups": groups, "variant_labels": [
                   {"id": v, "short": s} for v, s in content.VARIANT_LABELS]})
    write_json(os.path.join(out, "descriptions_qf", "text-en-US.txt"), {"taxa": taxa, "default": content.DEFAULT_TEXT})
    write_json(os.path.join(out, "locations_qf.json"), content.locations())
    for rindex, (_, _, _, _, file_name) in enumerate(content.REGIONS):
        if not file_name:
            continue
        rows = [{"taxon_id": r["taxon_id"], "year_abundance": content.year_abundance(r["variants"], 1 + k % 8, k)}
                for k, r in enumerate(records) if (k + rindex) % 3 == 0]
        write_bytes(os.path.join(out, "abundance_qf", file_name),
                    ("[\n" + ",\n".join(json.dumps(r) for r in rows) + "\n]\n").encode("utf-8"))
    write_json(os.path.join(out, "glossary_qf.json"), content.GLOSSARY)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--synthetic", type=int, metavar="N", help="write a synthetic edition of N species")
    parser.add_argument("--out", help="output folder (default: resources/)")
    args = parser.parse_args()
    if args.synthetic:
        if not args.out:
            parser.error("--synthetic needs --out")
        write_synthetic(args.out, args.synthetic)
    else:
        write_sample(args.out or RESOURCES)


if __name__ == "__main__":
    main()
