import Placeholder from "../Placeholder";

export default function MidiPage({ packId }: { packId: number }) {
  return <Placeholder name="midi-pack" text={`The MIDI files of pack ${packId} go here.`} />;
}
