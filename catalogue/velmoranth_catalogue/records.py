"""Database rows turned into the answer objects the page reads."""

import json


def pack(row):
    return {
        "id": row["id"],
        "name": row["name"],
        "description": row["description"],
        "genre": row["genre"],
        "tags": json.loads(row["tags"]),
        "color": row["color"],
        "featured": bool(row["featured"]),
        "region": row["region"],
        "sampleCount": row["sample_count"],
        "loopCount": row["loop_count"],
        "oneShotCount": row["oneshot_count"],
        "categories": json.loads(row["categories"]),
        "hasCover": row["cover_object"] is not None,
        "access": row["access"],
        "earlyUntil": row["early_until"],
        "publishedAt": row["published_at"],
        "updatedAt": row["updated_at"],
        "totalBytes": row["total_bytes"],
        "midiCount": row["midi_count"],
    }


def sound(row):
    return {
        "id": row["id"],
        "packId": row["pack_id"],
        "packName": row["pack_name"],
        "name": row["name"],
        "format": row["format"],
        "category": row["category"],
        "type": row["type"],
        "bpm": row["bpm"],
        "key": row["key"] or "",
        "duration": row["duration"],
        "sampleRate": row["sample_rate"],
        "channels": row["channels"],
        "size": row["size"],
        "peaks": row["peaks"],
        "labels": json.loads(row["labels"]),
        "folder": row["folder"],
        "fileName": row["file_name"],
    }


def midi(row):
    notes = json.loads(row["notes"])
    pitches = [n[2] for n in notes] or [0]
    return {
        "id": row["id"],
        "packId": row["pack_id"],
        "packName": row["pack_name"],
        "name": row["name"],
        "fileName": row["file_name"],
        "folder": row["folder"],
        "size": row["size"],
        "bpm": row["bpm"],
        "key": row["key"] or "",
        "bars": row["bars"],
        "duration": row["duration"],
        "noteCount": len(notes),
        "lowNote": min(pitches),
        "highNote": max(pitches),
        "shape": row["shape"],
    }


def product(row, files=None):
    shots = json.loads(row["shot_objects"])
    record = {
        "id": row["id"],
        "sectionId": row["section_id"],
        "name": row["name"],
        "shortDescription": row["short_description"],
        "version": row["version"],
        "platforms": json.loads(row["platforms"]),
        "formats": json.loads(row["formats"]),
        "category": row["category"],
        "tags": json.loads(row["tags"]),
        "access": row["access"],
        "hasThumb": row["thumb_object"] is not None,
        "screenshotCount": len(shots),
        "color": row["color"],
        "downloadCount": row["download_count"],
        "versionUpdatedAt": row["version_updated_at"],
    }
    if files is not None:
        record.update({
            "description": row["description"],
            "installGuide": row["install_guide"],
            "quickGuide": row["quick_guide"],
            "changelog": row["changelog"],
            "requirements": row["requirements"],
            "videoUrl": row["video_url"],
            "files": [{"id": f["id"], "platform": f["platform"], "label": f["label"], "kind": f["kind"],
                       "fileName": f["file_name"], "size": f["size"]} for f in files],
        })
    return record


def plan(row):
    return {"id": row["id"], "name": row["name"], "duration_days": row["duration_days"],
            "price_inr": row["price_inr"], "price_usd": row["price_usd"], "badge": row["badge"]}
